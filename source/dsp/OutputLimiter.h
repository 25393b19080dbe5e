#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quellora
{

// The processor's last stage: a peak limiter with a soft knee at 0.9 (instant attack,
// 150 ms release) and a 10 ms smoothstep fade-in after every preparation. Works on the first
// two channels only.
class OutputLimiter
{
public:
    void prepare(double sampleRate);
    void process(juce::AudioBuffer<float>& buffer) noexcept;

    // Gain the limiter asks for at a peak: 1 up to 0.9, then a knee that lets the output
    // rise to no more than 1.08.
    static float targetGain(float peak) noexcept;
    // Smoothstep weight of the fade-in sample that has `remaining` samples left to go.
    static float fadeInWeight(int length, int remaining) noexcept;

    float limiterGain = 1.0f;
    float limiterRelease = 0.99f;
    int fadeInRemaining = 0;
    int fadeInLength = 0;
};

} // namespace quellora
