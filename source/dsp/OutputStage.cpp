/*
 * Prepares the DC blockers and, in place, soft-clips a stereo block and scales its side signal by
 * a width per sample.
 */
#include "dsp/OutputStage.h"

namespace quellora
{

void OutputStage::prepare(float sampleRate) noexcept
{
    reset();
    dcBlockLeft.setTimeConstant(0.007957747f, sampleRate); // 20 Hz
    dcBlockRight.setTimeConstant(0.007957747f, sampleRate);
}

void OutputStage::reset() noexcept
{
    dcBlockLeft.reset();
    dcBlockRight.reset();
}

void OutputStage::clipAndWiden(float* left, float* right, int n, const float* width) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        // Slope 1 near zero (1.6 * 0.625), levelling off at 1.6 from an input of 4.8.
        const Lanes8 clippedLeft = 1.6f * fastTanhLanes(0.625f * loadLanes(left + i));
        const Lanes8 clippedRight = 1.6f * fastTanhLanes(0.625f * loadLanes(right + i));
        const Lanes8 mid = (clippedRight + clippedLeft) * 0.5f;
        const Lanes8 side = (clippedLeft - clippedRight) * 0.5f * loadLanes(width + i);
        storeLanes(left + i, side + mid);
        storeLanes(right + i, mid - side);
    }
    // Finishes what the lanes leave: of 20 samples, two passes take 16 and this loop 4.
    for (; i < n; ++i)
    {
        const StereoSample out = widen(clip(left[i]), clip(right[i]), width[i]);
        left[i] = out.left;
        right[i] = out.right;
    }
}

} // namespace quellora
