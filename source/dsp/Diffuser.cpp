/*
 * Runs delay-based allpass filters in place over a block, and sets up and clears the chain of four
 * that forms the diffuser. Each stage keeps its past in a circular buffer slightly longer than its
 * delay; process cuts the block into stretches free of wraparound and passes each to a plain loop.
 * prepare must come before process, because it sizes that buffer.
 */
#include "dsp/Diffuser.h"

#include <algorithm>

namespace quellora
{

void AllpassStage::prepare(float delaySeconds, float sampleRate)
{
    delaySamples = (int)(delaySeconds * sampleRate);
    // The size must exceed the delay so that one added size brings a negative read index back into
    // range. At 44100 Hz the 5 ms stage gets a delay of 220 and a buffer of 223.
    buffer.assign((size_t)(3 + delaySamples), 0.0f);
    writeIndex = 0;
}

void AllpassStage::reset() noexcept
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

namespace
{

// One stretch in which neither the read nor the write index wraps.
template <bool farApart>
void allpassRun(const float* delayed, float* written, float* x, const float* gain, int count) noexcept
{
    if constexpr (farApart)
    {
        // The read trails the write by at least 16 samples, so vectors of consecutive
        // samples never read what they write.
#pragma GCC ivdep
        for (int i = 0; i < count; ++i)
        {
            const float v = delayed[i];
            const float y = v - gain[i] * x[i];
            written[i] = v * gain[i] + x[i];
            // Overwritten last, because the stored value above still needs the input sample.
            x[i] = y;
        }
    }
    else
        for (int i = 0; i < count; ++i)
        {
            // With a short delay, this may be a value written a few passes earlier in the same
            // run, so the samples must go strictly in order.
            const float v = delayed[i];
            const float y = v - gain[i] * x[i];
            written[i] = v * gain[i] + x[i];
            x[i] = y;
        }
}

} // namespace

void AllpassStage::process(float* x, const float* gain, int n) noexcept
{
    const int size = (int)buffer.size();
    for (int i = 0; i < n;)
    {
        int readIndex = writeIndex - delaySamples;
        if (readIndex < 0)
            readIndex += size;
        // With size 223, delay 220, writeIndex 200 and 64 samples left, readIndex is 203 and the
        // runs are 20, 3 and 41 samples.
        const int run = std::min({n - i, size - writeIndex, size - readIndex});
        float* data = buffer.data();
        if (delaySamples >= 16)
            allpassRun<true>(data + readIndex, data + writeIndex, x + i, gain + i, run);
        else
            allpassRun<false>(data + readIndex, data + writeIndex, x + i, gain + i, run);
        i += run;
        writeIndex += run;
        if (writeIndex >= size)
            writeIndex = 0;
    }
}

void Diffuser::prepare(float sampleRate)
{
    for (size_t j = 0; j < stages.size(); ++j)
        stages[j].prepare(stageSeconds[j], sampleRate);
}

void Diffuser::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();
}

} // namespace quellora
