/*
 * Turns a stereo block into sparse echoes: each side's input enters its own circular history, and
 * six delayed, scaled copies are summed and then shaped by a gliding level. prepare must run
 * first, since it fixes the tap delays and the history size. Both histories share one write index,
 * which moves only after the taps are read, so delays count back from the block's first sample.
 */
#include "dsp/EarlyReflections.h"

#include <algorithm>

namespace quellora
{

void EarlyReflections::prepare(float sampleRate, double rampRate, int maximumBlockSize)
{
    int longest = 0;
    for (size_t j = 0; j < tapsPerSide; ++j)
    {
        leftDelay[j] = (int)(leftTaps[j].milliseconds * 0.001f * sampleRate);
        rightDelay[j] = (int)(rightTaps[j].milliseconds * 0.001f * sampleRate);
        // At 48000 Hz the 77.2 ms tap is the longest at 3705 samples, so blocks of up to 512 give
        // a size of 4218.
        longest = std::max({longest, leftDelay[j], rightDelay[j]});
    }
    // Room for a whole block beyond the longest tap, so a block's writes never overwrite
    // what its own earlier samples still read.
    size = longest + maximumBlockSize + 1;
    historyLeft.assign((size_t)size, 0.0f);
    historyRight.assign((size_t)size, 0.0f);
    writeIndex = 0;
    // Starts silent, so at 0 % the stage never adds anything, not even while gliding.
    initialiseSmoother(smoothedLevel, rampRate, 0.01, 0.0f);
}

// Leaves the level smoother where it is; only the stored sound is cleared.
void EarlyReflections::reset() noexcept
{
    std::fill(historyLeft.begin(), historyLeft.end(), 0.0f);
    std::fill(historyRight.begin(), historyRight.end(), 0.0f);
    writeIndex = 0;
}

void EarlyReflections::store(std::vector<float>& history, const float* in, int n) noexcept
{
    // With size 4218, writeIndex 4000 and n 512, 218 samples fit before the end and 294 go to the
    // front. When everything fits, the second copy is empty.
    const int first = std::min(n, size - writeIndex);
    std::copy(in, in + first, history.begin() + writeIndex);
    std::copy(in + first, in + n, history.begin());
}

void EarlyReflections::addTap(const std::vector<float>& history, int delay, float gain, float* out,
                              int n) const noexcept
{
    int start = writeIndex - delay;
    if (start < 0)
        start += size;
    for (int i = 0; i < n;)
    {
        const int run = std::min(n - i, size - start);
        const float* source = history.data() + start;
        for (int r = 0; r < run; ++r)
            out[i + r] += gain * source[r];
        i += run;
        // A run that leaves samples over has reached the end of the history, so the rest continues
        // at the front.
        start = 0;
    }
}

void EarlyReflections::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                               int n) noexcept
{
    // Stored before any tap is read, because a delay shorter than the block reaches into this same
    // block.
    store(historyLeft, inLeft, n);
    store(historyRight, inRight, n);
    // Only outLeft is tested, so outputs are passed both or not at all. Without them the level's
    // glide does not advance.
    if (outLeft != nullptr)
    {
        std::fill(outLeft, outLeft + n, 0.0f);
        std::fill(outRight, outRight + n, 0.0f);
        for (size_t j = 0; j < tapsPerSide; ++j)
        {
            addTap(historyLeft, leftDelay[j], leftTaps[j].gain, outLeft, n);
            addTap(historyRight, rightDelay[j], rightTaps[j].gain, outRight, n);
        }
        for (int i = 0; i < n; ++i)
        {
            const float level = smoothedLevel.getNextValue();
            outLeft[i] = outLeft[i] * level;
            outRight[i] = outRight[i] * level;
        }
    }
    // n never exceeds size within the prepared block limit, so one subtraction is enough to wrap.
    writeIndex += n;
    if (writeIndex >= size)
        writeIndex -= size;
}

} // namespace quellora
