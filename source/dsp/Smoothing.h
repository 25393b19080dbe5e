#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quellora
{

using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

// Equal within the smallest normal float or one float epsilon of the larger magnitude.
inline bool approximatelyEqual(float a, float b) noexcept
{
    if (!(std::isfinite(a) && std::isfinite(b)))
        return a == b;
    const float difference = std::abs(a - b);
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::numeric_limits<float>::epsilon() * std::max(std::abs(a), std::abs(b));
}

// A target within rounding of the current one neither restarts the ramp nor moves it.
inline void setSmoothedTarget(LinearSmoother& smoother, float target) noexcept
{
    if (!approximatelyEqual(target, smoother.getTargetValue()))
        smoother.setTargetValue(target);
}

// Advances a block-rate smoother over a block of n samples and returns its value at the
// block's last sample.
inline float valueAtBlockEnd(LinearSmoother& smoother, int n) noexcept
{
    smoother.skip(n - 1);
    return smoother.getNextValue();
}

// The smoother's next n values, one per sample; a settled one writes its target without
// stepping through it.
inline void fillFromSmoother(LinearSmoother& smoother, float* values, int n) noexcept
{
    if (!smoother.isSmoothing())
    {
        std::fill_n(values, n, smoother.getTargetValue());
        return;
    }
    for (int i = 0; i < n; ++i)
        values[i] = smoother.getNextValue();
}

inline void initialiseSmoother(LinearSmoother& smoother, double sampleRate, double rampSeconds,
                               float value) noexcept
{
    smoother.reset(sampleRate, rampSeconds);
    smoother.setCurrentAndTargetValue(value);
}

} // namespace quellora
