#pragma once

#include "dsp/DspMath.h"

namespace quellora
{

// One-pole high-pass y = (x + y' - x') * c, with its output flushed below 1e-30.
struct OnePoleHighPass
{
    float y = 0.0f;
    float x = 0.0f;
    float coefficient = 0.0f;

    // rc is 1 / (2 pi f_c).
    void setTimeConstant(float rc, float sampleRate) noexcept { coefficient = rc / (rc + 1.0f / sampleRate); }
    void reset() noexcept { y = x = 0.0f; }

    float process(float input) noexcept
    {
        const float output = (input + y - x) * coefficient;
        x = input;
        y = flushTiny(output);
        return y;
    }
};

} // namespace quellora
