#pragma once

#include "dsp/DspMath.h"
#include "dsp/Lanes.h"
#include "dsp/OnePoleHighPass.h"
#include "dsp/StereoSample.h"

namespace quellora
{

// From the eight line outputs to the wet stereo pair: even lines left, odd lines right,
// a 20 Hz DC blocker, a soft clip that never passes +-1.6, and mid/side width.
class OutputStage
{
public:
    void prepare(float sampleRate) noexcept;
    void reset() noexcept;

    static StereoSample tap(const float* o) noexcept
    {
        float left = 0.0f;
        float right = 0.0f;
        for (int k = 0; k < 8; k += 2)
        {
            left += o[k];
            right += o[k + 1];
        }
        return {left * 0.25f, right * 0.25f};
    }

    // The DC blockers, one sample of the wet pair.
    StereoSample blockDc(StereoSample wet) noexcept
    {
        return {dcBlockLeft.process(wet.left), dcBlockRight.process(wet.right)};
    }

    // The clip and the width over a block of DC-blocked samples, in place, eight samples at
    // a time.
    static void clipAndWiden(float* left, float* right, int n, float width) noexcept;

private:
    static float clip(float x) noexcept { return 1.6f * fastTanh(0.625f * x); }
    static StereoSample widen(float clippedLeft, float clippedRight, float width) noexcept
    {
        const float mid = (clippedRight + clippedLeft) * 0.5f;
        const float side = (clippedLeft - clippedRight) * 0.5f * width;
        return {side + mid, mid - side};
    }

    OnePoleHighPass dcBlockLeft, dcBlockRight;
};

} // namespace quellora
