#pragma once

#include "dsp/Smoothing.h"
#include "dsp/StereoSample.h"

#include <array>
#include <vector>

namespace quellora
{

// Discrete early reflections of the pre-delayed input: six taps a side within the first
// 80 ms, at times that never coincide between the sides, so the room's first echoes spread
// between left and right. The pattern is fixed in milliseconds, so it sounds the same at
// every sample rate; the level follows the "Early Refl Mix" knob over 10 ms.
class EarlyReflections
{
public:
    struct Tap
    {
        float milliseconds;
        float gain;
    };
    static constexpr int tapsPerSide = 6;
    static constexpr std::array<Tap, tapsPerSide> leftTaps{
        {{4.3f, 0.45f}, {11.9f, -0.38f}, {21.7f, 0.32f}, {33.1f, 0.26f}, {47.9f, -0.2f}, {66.7f, 0.15f}}};
    static constexpr std::array<Tap, tapsPerSide> rightTaps{
        {{6.1f, 0.43f}, {15.6f, 0.36f}, {26.9f, -0.3f}, {39.4f, 0.24f}, {55.3f, 0.18f}, {77.2f, -0.13f}}};

    void prepare(float sampleRate, double rampRate, int maximumBlockSize);
    void reset() noexcept;

    // Level as a fraction; takes effect over the 10 ms ramp.
    void setLevel(float level) noexcept { setSmoothedTarget(smoothedLevel, level); }
    // False while the level rests at exactly zero: then the stage adds nothing at all.
    bool isAudible() const noexcept
    {
        return smoothedLevel.isSmoothing() || smoothedLevel.getTargetValue() != 0.0f;
    }
    int getTapDelay(bool right, size_t j) const noexcept { return right ? rightDelay[j] : leftDelay[j]; }

    // Stores a block of pre-delayed input (always, so the history is ready when the level
    // rises) and, when out is given, writes the block's reflections scaled by the level.
    // Every tap lies at least one sample back, so the taps of a whole block are contiguous
    // stretches of the history and run tap by tap, summed per sample in tap order.
    void process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept;

private:
    void store(std::vector<float>& history, const float* in, int n) noexcept;
    void addTap(const std::vector<float>& history, int delay, float gain, float* out, int n) const noexcept;

    std::vector<float> historyLeft, historyRight;
    int size = 0;
    int writeIndex = 0;
    std::array<int, tapsPerSide> leftDelay{}, rightDelay{};
    LinearSmoother smoothedLevel;
};

} // namespace quellora
