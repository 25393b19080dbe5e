#pragma once

#include "dsp/StereoSample.h"

#include <array>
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

// A Schroeder allpass: unit gain at every frequency, a dense smear of echoes at its delay.
class AllpassStage
{
public:
    void prepare(float delaySeconds, float sampleRate);
    void reset() noexcept;
    int getDelaySamples() const noexcept { return delaySamples; }
    int getBufferSize() const noexcept { return (int)buffer.size(); }

    float process(float x, float gain) noexcept
    {
        const int size = (int)buffer.size();
        int readIndex = writeIndex - delaySamples;
        if (readIndex < 0)
            readIndex += size;
        const float v = buffer[(size_t)readIndex];
        const float y = v - gain * x;
        buffer[(size_t)writeIndex] = v * gain + x;
        if (++writeIndex >= size)
            writeIndex = 0;
        return y;
    }

private:
    std::vector<float> buffer;
    int writeIndex = 0;
    int delaySamples = 0;
};

// Four allpasses in series (5, 11, 19 and 28 ms) that smear the mono input before the lines.
class Diffuser
{
public:
    static constexpr std::array<float, 4> stageSeconds{0.005f, 0.011f, 0.019f, 0.028f};

    void prepare(float sampleRate);
    void reset() noexcept;
    const AllpassStage& getStage(size_t j) const noexcept { return stages[j]; }

    // Allpass gain for a diffusion fraction: 0.35 at 0, 0.6 at 1, never unstable.
    static float gainFor(float diffusion) noexcept;

    float process(float x, float diffusion) noexcept
    {
        gain = gainFor(diffusion);
        for (auto& stage : stages)
            x = stage.process(x, gain);
        return x;
    }

private:
    std::array<AllpassStage, 4> stages;
    float gain = 0.7f;
};

} // namespace quellora
