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
    void readLanes(float depth, Lanes8& o) noexcept;
    void writeLanes(const Lanes8& m, float e, float sigma, float hf, float lf) noexcept;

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

[[gnu::always_inline]] inline void DelayNetwork::readLanes(float depth, Lanes8& o) noexcept
{
    Lanes8 phase = loadLanes(lfoPhase.data()) + phaseIncrement;
    phase = selectLanes(phase >= twoPi, phase - twoPi, phase);
    storeLanes(lfoPhase.data(), phase);
    // Folding a phase already within one period subtracts exactly 0, so it is skipped then.
    const LaneInts8 outside = (phase >= twoPi) | (phase < 0.0f);
    const bool anyOutside = anyLane(outside);
    const Lanes8 q = fastSineLanes(anyOutside ? phase - floorLanes(phase / twoPi) * twoPi : phase);

    if (lengthsGliding)
        for (size_t k = 0; k < numLines; ++k)
            lengthsHeld[k] = lineLength[k].getNextValue();
    const Lanes8 length = loadLanes(lengthsHeld.data());

    Lanes8 d = q * depth * depthScale + length;
    const Lanes8 capped = minLanes(d, minLanes(broadcastLanes((float)(size - 1)), 1.5f * length));
    d = selectLanes(d < 1.0f, broadcastLanes(1.0f), capped);
    d = maxLanes(minLanes(d, broadcastLanes((float)(size - 2))), broadcastLanes(0.0f));

    const LaneInts8 whole = truncateLanes(d);
    const Lanes8 fraction = d - toFloatLanes(whole);
    LaneInts8 a = writeIndex - whole;
    a = a + ((a < 0) & size);
    LaneInts8 b = writeIndex - whole - 1;
    b = b + ((b < 0) & size);

    alignas(16) int newerIndex[8], olderIndex[8];
    storeLanes(newerIndex, a);
    storeLanes(olderIndex, b);
    // Built in registers: eight narrow stores read back as one vector would stall.
    const float* rows = buffer.data();
    const auto at = [rows](const int* index, size_t k) noexcept
    { return rows[(size_t)index[k] * numLines + k]; };
    const Lanes8 newer{
        FloatLanes4{at(newerIndex, 0), at(newerIndex, 1), at(newerIndex, 2), at(newerIndex, 3)},
        FloatLanes4{at(newerIndex, 4), at(newerIndex, 5), at(newerIndex, 6), at(newerIndex, 7)}};
    const Lanes8 older{
        FloatLanes4{at(olderIndex, 0), at(olderIndex, 1), at(olderIndex, 2), at(olderIndex, 3)},
        FloatLanes4{at(olderIndex, 4), at(olderIndex, 5), at(olderIndex, 6), at(olderIndex, 7)}};
    o = (1.0f - fraction) * newer + fraction * older;
}

[[gnu::always_inline]] inline void DelayNetwork::writeLanes(const Lanes8& m, float e, float sigma, float hf,
                                                            float lf) noexcept
{
    // Every line damps by the same amounts, so one coefficient serves all eight.
    const float h = std::clamp(hf, 0.0f, 1.0f);
    if (h != lastHfAmount[0])
    {
        updateLowpass(0, h);
        std::fill(lastHfAmount.begin(), lastHfAmount.end(), h);
        std::fill(lowpassCoefficient.begin(), lowpassCoefficient.end(), lowpassCoefficient[0]);
        std::fill(lowpassComplement.begin(), lowpassComplement.end(), lowpassComplement[0]);
    }
    const float l = std::clamp(lf, 0.0f, 1.0f);
    if (l != lastLfAmount[0])
    {
        updateHighpass(0, l);
        std::fill(lastLfAmount.begin(), lastLfAmount.end(), l);
        std::fill(highpassCoefficient.begin(), highpassCoefficient.end(), highpassCoefficient[0]);
    }

    const Lanes8 lowpassed = loadLanes(feedbackGain.data()) * m * loadLanes(lowpassComplement.data()) +
                             loadLanes(lowpassState.data()) * loadLanes(lowpassCoefficient.data());
    const Lanes8 highpassed =
        (lowpassed + loadLanes(highpassState.data()) - loadLanes(highpassInput.data())) *
        loadLanes(highpassCoefficient.data());
    storeLanes(highpassInput.data(), lowpassed);
    storeLanes(lowpassState.data(), flushTinyLanes(lowpassed));
    const Lanes8 highpassFlushed = flushTinyLanes(highpassed);
    storeLanes(highpassState.data(), highpassFlushed);

    const Lanes8 v = 4.0f * fastTanhLanes(highpassFlushed * 0.25f) + e + sigma;
    storeLanes(buffer.data() + (size_t)writeIndex * numLines, flushTinyLanes(v));
    if (++writeIndex >= size)
        writeIndex = 0;
}

} // namespace quellora
