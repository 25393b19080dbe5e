#pragma once

#include "plugin/Parameters.h"

#include <juce_core/juce_core.h>

#include <array>

namespace quellora
{

// A named sound in the parameters' own units. It sets every parameter but the picture's two
// ("Image Influence" and "Analysis Mode"): those belong to the picture the user loaded.
struct FactoryPreset
{
    const char* name;
    float decayTime, preDelay, earlyReflMix, diffusion, stereoWidth, hfDamping, lfDamping, wetDryMix,
        outputGain;
    float shimmerAmount, shimmerPitch, shimmerDecay;
    bool harmonicLock;
    float modDepth, modRate;
};

// The bank the editor's preset menu and the renderer's --preset offer, from small rooms to
// endless washes.
extern const std::array<FactoryPreset, 16> factoryPresets;

// The preset's values, one per parameter it sets.
std::array<ParameterValue, numParameters - 2> valuesOf(const FactoryPreset& preset);

// Position of the preset with that name in any case, or -1.
int findFactoryPreset(const juce::String& name);

} // namespace quellora
