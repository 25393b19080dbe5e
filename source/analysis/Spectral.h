#pragma once

#include "analysis/ExitCheck.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace quellora
{

// A colour in CIE L*a*b* (D65 white).
struct LabColour
{
    float l = 0.0f, a = 0.0f, b = 0.0f;
};

inline constexpr int numColourClusters = 6;
using ColourCentres = std::array<LabColour, numColourClusters>;

LabColour labFromRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The clustering's uniform number: one raw 32-bit output scaled by 2^-32 in single precision.
inline float uniformFromOutput(std::uint32_t output) noexcept
{
    return (float)output * (1.0f / 4294967296.0f);
}

// A strided sample of about 4000 pixels of the full picture, as Lab; empty when told to exit.
std::vector<LabColour> sampleLabColours(const juce::Image& picture, const ExitCheck& shouldExit);

// k-means (k-means++ seeding from MT19937 seeded 42, twenty passes) into six centres; none
// for fewer than six samples or when told to exit.
std::optional<ColourCentres> clusterColours(const std::vector<LabColour>& samples,
                                            const ExitCheck& shouldExit);

// Share of the samples nearest each centre (ties go to the lower index).
std::array<float, numColourClusters> clusterWeights(const std::vector<LabColour>& samples,
                                                    const ColourCentres& centres);

} // namespace quellora
