#pragma once

#include "dsp/StereoSample.h"

#include <cstddef>
#include <vector>

namespace quellora
{

// Stereo pre-delay of up to 201 ms; both sides share one write index.
class PreDelay
{
public:
    void prepare(float sampleRate);
    void reset() noexcept;

    // Takes effect at once: the read index is derived afresh from it every sample.
    void setDelay(float milliseconds, float sampleRate) noexcept;
    int getDelaySamples() const noexcept { return delaySamples; }
    int getBufferSize() const noexcept { return (int)left.size(); }

    // Stores the input and returns the pair written delaySamples earlier (the input itself
    // at zero delay).
    StereoSample process(StereoSample input) noexcept
    {
        const int size = (int)left.size();
        left[(size_t)writeIndex] = input.left;
        right[(size_t)writeIndex] = input.right;
        int readIndex = writeIndex - delaySamples;
        if (readIndex < 0)
            readIndex += size;
        const StereoSample delayed{left[(size_t)readIndex], right[(size_t)readIndex]};
        if (++writeIndex >= size)
            writeIndex = 0;
        return delayed;
    }

private:
    std::vector<float> left, right;
    int writeIndex = 0;
    int delaySamples = 0;
};

} // namespace quellora
