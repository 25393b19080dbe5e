#pragma once

#include <array>

namespace quellora
{

struct LoopGains
{
    std::array<float, 8> feedbackGain{};
    float inputGain = 0.0f;
};

// Per-line feedback gains that let a signal recirculating through each line fall by 60 dB
// in the decay time (never above 0.9905), and the gain of the input into the network that
// holds the built-up energy at the level of a 4-second reference decay.
LoopGains computeLoopGains(float decayTime, const std::array<float, 8>& lineLengthSamples,
                           const std::array<float, 8>& lineDecayScale, float sampleRate) noexcept;

} // namespace quellora
