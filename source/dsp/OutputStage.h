#pragma once

#include "dsp/DspMath.h"
#include "dsp/Lanes.h"
#include "dsp/OnePoleHighPass.h"
#include "dsp/StereoSample.h"

#include <type_traits>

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

    // The same from the eight outputs in vector lanes, both sides at once: lane 0 sums the
    // even lines and lane 1 the odd ones, in the same order.
    template <class L> static StereoSample tapLanes(const L& o) noexcept
    {
        FloatLanes4 low, high;
        if constexpr (std::is_same_v<L, Wide8>)
        {
            low = __builtin_shufflevector(o.v, o.v, 0, 1, 2, 3);
            high = __builtin_shufflevector(o.v, o.v, 4, 5, 6, 7);
        }
        else
        {
            low = o.lo;
            high = o.hi;
        }
        FloatLanes4 sum = FloatLanes4{0.0f, 0.0f, 0.0f, 0.0f} + low;
        sum = sum + __builtin_shufflevector(sum, sum, 2, 3, 2, 3);
        sum = sum + high;
        sum = sum + __builtin_shufflevector(high, high, 2, 3, 2, 3);
        sum = sum * 0.25f;
        return {sum[0], sum[1]};
    }

    // The DC blockers, one sample of the wet pair.
    StereoSample blockDc(StereoSample wet) noexcept
    {
        return {dcBlockLeft.process(wet.left), dcBlockRight.process(wet.right)};
    }

    // The clip and the width (one value per sample) over a block of DC-blocked samples, in
    // place, eight samples at a time.
    static void clipAndWiden(float* left, float* right, int n, const float* width) noexcept;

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
