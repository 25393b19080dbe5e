#pragma once

#include "dsp/DspMath.h"
#include "dsp/Lanes.h"
#include "dsp/LoopGains.h"
#include "dsp/Smoothing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace quellora
{

// The late reverb: eight recirculating, modulated, damped and softly saturated delay lines.
// Every line is written every sample and all have the same size, so they share one write
// index; their samples lie interleaved (row w holds the eight lines' samples at w), so one
// sample's write is one row. read/write are the reference, one line after the other;
// readLanes/writeLanes run the eight lines side by side with the same arithmetic.
class DelayNetwork
{
public:
    static constexpr int numLines = 8;

    void prepare(float sampleRate, double rampRate);
    void reset() noexcept;

    // Targets of the line-length glides, in milliseconds (100 ms ramps).
    void setLengthTargets(const std::array<float, 8>& lengthMs) noexcept;
    // Derives this block's feedback gains from the lines' present lengths; returns the
    // input gain.
    float updateLoopGains(float decayTime, const std::array<float, 8>& lineDecayScale) noexcept;
    void setModulation(float phaseIncrementToUse, float depthScaleToUse) noexcept
    {
        phaseIncrement = phaseIncrementToUse;
        depthScale = depthScaleToUse;
    }
    // Once per block, before the first read: lets the lane path skip eight idle glides.
    void beginBlock() noexcept;

    void read(float depth, float* o) noexcept;
    void write(const float* m, float e, float sigma, float hf, float lf) noexcept;
    void readLanes(float depth, float* o) noexcept;
    void writeLanes(const float* m, float e, float sigma, float hf, float lf) noexcept;

    int getBufferSize() const noexcept { return size; }
    const LinearSmoother& getLineLength(size_t k) const noexcept { return lineLength[k]; }
    const std::array<float, 8>& getFeedbackGains() const noexcept { return feedbackGain; }
    float getLfoPhase(size_t k) const noexcept { return lfoPhase[k]; }
    float getLowpassCoefficient() const noexcept { return lowpassCoefficient[0]; }
    float getHighpassCoefficient() const noexcept { return highpassCoefficient[0]; }

private:
    void updateLowpass(size_t k, float h) noexcept;
    void updateHighpass(size_t k, float l) noexcept;
    float delayFor(float q, float depth, float length) const noexcept;

    std::vector<float> buffer; // size rows of eight lines
    int size = 0;
    int writeIndex = 0;
    float lineSampleRate = 44100.0f;
    float phaseIncrement = 0.0f;
    float depthScale = 0.0f;
    bool lengthsGliding = true;

    std::array<LinearSmoother, 8> lineLength;
    alignas(32) std::array<float, 8> lengthsHeld{};
    alignas(32) std::array<float, 8> lfoPhase{};
    alignas(32) std::array<float, 8> feedbackGain{};
    alignas(32) std::array<float, 8> lowpassState{};
    alignas(32) std::array<float, 8> highpassState{};
    alignas(32) std::array<float, 8> highpassInput{};
    alignas(32) std::array<float, 8> lowpassCoefficient{};
    alignas(32) std::array<float, 8> lowpassComplement{};
    alignas(32) std::array<float, 8> highpassCoefficient{};
    std::array<float, 8> lastHfAmount{};
    std::array<float, 8> lastLfAmount{};
};

} // namespace quellora
