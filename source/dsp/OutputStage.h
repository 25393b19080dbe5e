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

    StereoSample process(StereoSample wet, float width) noexcept
    {
        return widen(clip(dcBlockLeft.process(wet.left)), clip(dcBlockRight.process(wet.right)), width);
    }

    // The same over a block, in place: the DC blockers run sample after sample, the clip and
    // the width eight samples at a time.
    void process(float* left, float* right, int n, float width) noexcept;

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
