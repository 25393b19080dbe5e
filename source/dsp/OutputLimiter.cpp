/*
 * Scales peaks above 0.9 down with one gain shared by both channels, which keeps their balance,
 * then fades in the first samples after prepare. Gain and fade position carry over between blocks,
 * and prepare restarts both.
 */
#include "dsp/OutputLimiter.h"

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace quellora
{

void OutputLimiter::prepare(double sampleRate)
{
    const auto sampleRateFloat = (float)sampleRate;
    limiterRelease = std::exp(-1.0f / (0.15f * sampleRateFloat));
    limiterGain = 1.0f;
    fadeInLength = (int)(0.01 * sampleRate);
    fadeInRemaining = fadeInLength;
}

float OutputLimiter::targetGain(float peak) noexcept
{
    // Written as a negation so that a NaN peak also returns 1.
    if (!(peak > 0.9f))
        return 1.0f;
    const float r = peak / 0.9f;
    // At a peak of 1.8, r is 2 and the gain about 0.58, so the output is about 1.04.
    return (1.0f + 0.2f * fastTanh(r - 1.0f)) / r;
}

float OutputLimiter::fadeInWeight(int length, int remaining) noexcept
{
    const float u = 1.0f / (float)length;
    const float t = (float)(length - remaining) * u;
    return (3.0f - 2.0f * t) * (t * t);
}

void OutputLimiter::process(juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = std::min(buffer.getNumChannels(), 2);
    const int n = buffer.getNumSamples();
    if (channels == 0 || n == 0)
        return;
    float* left = buffer.getWritePointer(0);
    float* right = channels > 1 ? buffer.getWritePointer(1) : nullptr;

    // At rest (gain 1) a block that never passes the knee leaves every sample and the gain
    // exactly as they are.
    float blockPeak = 0.0f;
    for (int c = 0; c < channels; ++c)
        blockPeak = std::max(blockPeak, buffer.getMagnitude(c, 0, n));
    const bool atRest = limiterGain == 1.0f && blockPeak <= 0.9f;
    for (int i = 0; i < n && !atRest; ++i)
    {
        const float peak =
            right != nullptr ? std::max(std::abs(left[i]), std::abs(right[i])) : std::abs(left[i]);
        const float target = targetGain(peak);
        if (limiterGain > target)
            limiterGain = target;
        else
            limiterGain = limiterGain + (1.0f - limiterRelease) * (target - limiterGain);
        limiterGain = std::clamp(limiterGain, 0.01f, 1.0f);
        left[i] *= limiterGain;
        if (right != nullptr)
            right[i] *= limiterGain;
    }

    // Reached even when the limiter loop was skipped at rest. The length is tested because
    // fadeInWeight divides by it.
    if (fadeInRemaining <= 0 || fadeInLength <= 0)
        return;
    for (int i = 0; i < n && fadeInRemaining > 0; ++i)
    {
        // The first sample gets weight 0; with a length of 480 the last has t = 479/480, so full
        // level follows smoothly.
        const float weight = fadeInWeight(fadeInLength, fadeInRemaining);
        left[i] *= weight;
        if (right != nullptr)
            right[i] *= weight;
        --fadeInRemaining;
    }
}

} // namespace quellora
