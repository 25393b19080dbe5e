#pragma once

#include "core/NetworkShape.h"

namespace quellora
{

struct LoopGains
{
    LineArray feedbackGain{};
    float inputGain = 0.0f;
};

// Per-line feedback gains that let a signal recirculating through each line fall by 60 dB
// in the decay time (never above 0.9905), and the gain of the input into the network that
// holds the built-up energy at the level of a 4-second reference decay.
LoopGains computeLoopGains(float decayTime, const LineArray& lineLengthSamples,
                           const LineArray& lineDecayScale, float sampleRate) noexcept;

} // namespace quellora
