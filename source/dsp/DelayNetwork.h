#pragma once

#include "core/NetworkShape.h"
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
    void prepare(float sampleRate, double rampRate);
    void reset() noexcept;

    // Targets of the line-length glides, in milliseconds (100 ms ramps).
    void setLengthTargets(const LineArray& lengthMs) noexcept;
    // Derives this block's feedback gains from the lines' present lengths; returns the
    // input gain.
    float updateLoopGains(float decayTime, const LineArray& lineDecayScale) noexcept;
    void setModulation(float phaseIncrementToUse, float depthScaleToUse) noexcept
    {
        phaseIncrement = phaseIncrementToUse;
        depthScale = depthScaleToUse;
    }
    // Once per block, before the first read: lets the lane path skip eight idle glides.
    void beginBlock() noexcept;

    void read(float depth, float* o) noexcept;
    void write(const float* m, float e, float sigma, float hf, float lf) noexcept;
    template <class L> void readLanes(float depth, L& o) noexcept;
    template <class L> void writeLanes(const L& m, float e, float sigma, float hf, float lf) noexcept;

    int getBufferSize() const noexcept { return size; }
    const LinearSmoother& getLineLength(size_t k) const noexcept { return lineLength[k]; }
    const LineArray& getFeedbackGains() const noexcept { return feedbackGain; }
    float getLfoPhase(size_t k) const noexcept { return lfoPhase[k]; }

private:
    void updateLowpass(size_t k, float h) noexcept;
    void updateHighpass(size_t k, float l) noexcept;
    float delayFor(float q, float depth, float length) const noexcept;

    // Rows 0 to size - 1 of eight lines each, after a leading copy of the last row, so the
    // row before any row (the older of the two samples a read interpolates) needs no wrap.
    std::vector<float> buffer;
    float* rows() noexcept { return buffer.data() + numLines; }
    template <class L> void storeRow(const L& row) noexcept;
    int size = 0;
    int writeIndex = 0;
    float lineSampleRate = 44100.0f;
    float phaseIncrement = 0.0f;
    float depthScale = 0.0f;
    bool lengthsGliding = true;

    std::array<LinearSmoother, 8> lineLength;
    alignas(32) LineArray lengthsHeld{};
    alignas(32) LineArray lfoPhase{};
    alignas(32) LineArray feedbackGain{};
    alignas(32) LineArray lowpassState{};
    alignas(32) LineArray highpassState{};
    alignas(32) LineArray highpassInput{};
    alignas(32) LineArray lowpassCoefficient{};
    alignas(32) LineArray lowpassComplement{};
    alignas(32) LineArray highpassCoefficient{};
    LineArray lastHfAmount{};
    LineArray lastLfAmount{};
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class L> [[gnu::always_inline]] inline void DelayNetwork::readLanes(float depth, L& o) noexcept
{
    L phase = loadAlignedLanes<L>(lfoPhase.data()) + phaseIncrement;
    phase = selectLanes(phase >= twoPi, phase - twoPi, phase);
    storeAlignedLanes(lfoPhase.data(), phase);
    // Folding a phase already within one period subtracts exactly 0, so it is skipped then.
    const auto outside = (phase >= twoPi) | (phase < 0.0f);
    const bool anyOutside = anyLane(outside);
    const L q = fastSineLanes(anyOutside ? phase - floorLanes(phase / twoPi) * twoPi : phase);

    L length;
    if (lengthsGliding)
    {
        // Built in registers and stored whole, so the next read of the array forwards.
        float next[numLines];
        for (size_t k = 0; k < numLines; ++k)
            next[k] = lineLength[k].getNextValue();
        length = lanesOf<L>(next[0], next[1], next[2], next[3], next[4], next[5], next[6], next[7]);
        storeAlignedLanes(lengthsHeld.data(), length);
    }
    else
        length = loadAlignedLanes<L>(lengthsHeld.data());

    L d = q * depth * depthScale + length;
    const L capped = minLanes(d, minLanes(broadcastLanes<L>((float)(size - 1)), 1.5f * length));
    d = selectLanes(d < 1.0f, broadcastLanes<L>(1.0f), capped);
    d = maxLanes(minLanes(d, broadcastLanes<L>((float)(size - 2))), broadcastLanes<L>(0.0f));

    const auto whole = truncateLanes(d);
    const L fraction = d - toFloatLanes(whole);
    auto a = writeIndex - whole;
    a = a + ((a < 0) & size);

    alignas(32) int newerIndex[8];
    storeAlignedLanes(newerIndex, a);
    // Built in registers: eight narrow stores read back as one vector would stall.
    const float* newest = rows();
    const float* sample[numLines];
    for (size_t k = 0; k < numLines; ++k)
        sample[k] = newest + (size_t)newerIndex[k] * numLines + k;
    const auto gather = [&sample](ptrdiff_t rowOffset) noexcept
    {
        return lanesOf<L>(sample[0][rowOffset], sample[1][rowOffset], sample[2][rowOffset],
                          sample[3][rowOffset], sample[4][rowOffset], sample[5][rowOffset],
                          sample[6][rowOffset], sample[7][rowOffset]);
    };
    const L newer = gather(0);
    const L older = gather(-numLines);
    o = (1.0f - fraction) * newer + fraction * older;
}

template <class L>
[[gnu::always_inline]] inline void DelayNetwork::writeLanes(const L& m, float e, float sigma, float hf,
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

    const L lowpassed =
        loadAlignedLanes<L>(feedbackGain.data()) * m * loadAlignedLanes<L>(lowpassComplement.data()) +
        loadAlignedLanes<L>(lowpassState.data()) * loadAlignedLanes<L>(lowpassCoefficient.data());
    const L highpassed =
        (lowpassed + loadAlignedLanes<L>(highpassState.data()) - loadAlignedLanes<L>(highpassInput.data())) *
        loadAlignedLanes<L>(highpassCoefficient.data());
    storeAlignedLanes(highpassInput.data(), lowpassed);
    storeAlignedLanes(lowpassState.data(), flushTinyLanes(lowpassed));
    const L highpassFlushed = flushTinyLanes(highpassed);
    storeAlignedLanes(highpassState.data(), highpassFlushed);

    const L v = 4.0f * fastTanhLanes(highpassFlushed * 0.25f) + e + sigma;
    storeRow(flushTinyLanes(v));
}
template <class L> [[gnu::always_inline]] inline void DelayNetwork::storeRow(const L& row) noexcept
{
    storeLanes(rows() + (size_t)writeIndex * numLines, row);
    if (writeIndex == size - 1)
        storeLanes(buffer.data(), row);
    if (++writeIndex >= size)
        writeIndex = 0;
}
#pragma GCC diagnostic pop

} // namespace quellora
