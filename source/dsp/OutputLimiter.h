#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quellora
{

// The processor's last stage: a peak limiter with a soft knee at 0.9 and a 10 ms fade-in
// after every preparation. Placeholder until the engine lands: leaves the block as it is.
class OutputLimiter
{
public:
    void prepare(double sampleRate);
    void process(juce::AudioBuffer<float>& buffer) noexcept;

    float limiterGain = 1.0f;
    float limiterRelease = 0.99f;
    int fadeInRemaining = 0;
    int fadeInLength = 0;
};

} // namespace quellora
