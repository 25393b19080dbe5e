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
// readChunk/writeChunk run the eight lines side by side with the same arithmetic.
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

    // The lane path runs a chunk of samples pass by pass: every read of the chunk, then
    // (after the caller's matrix) every write. That gives the same samples as reading and
    // writing one sample after the other only while each read reaches back past the whole
    // chunk, so a chunk may be at most getLongestChunk() samples long.
    static constexpr int maxChunk = 64;
    int getLongestChunk(float deepest) const noexcept;
    // Eight outputs per sample into o (32-byte aligned), for depth[0 .. count - 1].
    template <class L> void readChunk(const float* depth, int count, float* o) noexcept;
    // Writes the lines from eight mixed values per sample in m (32-byte aligned), calling
    // afterSample(j) once sample j is written.
    template <class L, class AfterSample>
    void writeChunk(const float* m, const float* e, const float* sigma, const float* hf, const float* lf,
                    int count, AfterSample&& afterSample) noexcept;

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
    void storeRow(const float* row) noexcept;
    alignas(32) std::array<int, maxChunk * numLines> chunkIndex{};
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
    struct LoopGainInputs
    {
        float decayTime;
        LineArray lengths, lineDecayScale;
    };
    LoopGainInputs gainInputs{};
    bool gainsKnown = false;
    float inputGain = 0.0f;
    LineArray lastHfAmount{};
    LineArray lastLfAmount{};
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class L>
[[gnu::always_inline]] inline void DelayNetwork::readChunk(const float* depth, int count, float* o) noexcept
{
    // Phases and held lengths stay in registers over the chunk.
    L phase = loadAlignedLanes<L>(lfoPhase.data());
    L length = loadAlignedLanes<L>(lengthsHeld.data());
    const L lastRow = broadcastLanes<L>((float)(size - 1));
    const L lastReadable = broadcastLanes<L>((float)(size - 2));
    const float* newest = rows();
    int* index = chunkIndex.data();
    int row = writeIndex;
    for (int j = 0; j < count; ++j)
    {
        phase = phase + phaseIncrement;
        phase = selectLanes(phase >= twoPi, phase - twoPi, phase);
        // Folding a phase already within one period subtracts exactly 0, so it is skipped then.
        const auto outside = (phase >= twoPi) | (phase < 0.0f);
        const bool anyOutside = anyLane(outside);
        const L q = fastSineLanes(anyOutside ? phase - floorLanes(phase / twoPi) * twoPi : phase);

        if (lengthsGliding)
        {
            float next[numLines];
            for (size_t k = 0; k < numLines; ++k)
                next[k] = lineLength[k].getNextValue();
            length = lanesOf<L>(next[0], next[1], next[2], next[3], next[4], next[5], next[6], next[7]);
        }

        L d = q * depth[j] * depthScale + length;
        const L capped = minLanes(d, minLanes(lastRow, 1.5f * length));
        d = selectLanes(d < 1.0f, broadcastLanes<L>(1.0f), capped);
        d = maxLanes(minLanes(d, lastReadable), broadcastLanes<L>(0.0f));

        const auto whole = truncateLanes(d);
        auto a = row - whole;
        a = a + ((a < 0) & size);
        // Where each lane's newer sample lies among the rows, and (in o until the samples
        // arrive) its fraction.
        storeAlignedLanes(index + numLines * j, (a << 3) + laneNumbers<decltype(a)>());
        storeAlignedLanes(o + numLines * j, d - toFloatLanes(whole));
        row = row == size - 1 ? 0 : row + 1;
    }
    storeAlignedLanes(lfoPhase.data(), phase);
    storeAlignedLanes(lengthsHeld.data(), length);

    // Then the samples, by indices read back from memory: cheaper than moving each index out
    // of a vector, and the loads of many samples overlap.
    const float* older = newest - numLines;
    for (int j = 0; j < count; ++j)
    {
        const int* at = index + numLines * j;
        const L newerSamples = lanesOf<L>(newest[at[0]], newest[at[1]], newest[at[2]], newest[at[3]],
                                          newest[at[4]], newest[at[5]], newest[at[6]], newest[at[7]]);
        const L olderSamples = lanesOf<L>(older[at[0]], older[at[1]], older[at[2]], older[at[3]],
                                          older[at[4]], older[at[5]], older[at[6]], older[at[7]]);
        const L fraction = loadAlignedLanes<L>(o + numLines * j);
        storeAlignedLanes(o + numLines * j, (1.0f - fraction) * newerSamples + fraction * olderSamples);
    }
}

template <class L, class AfterSample>
[[gnu::always_inline]] inline void
DelayNetwork::writeChunk(const float* m, const float* e, const float* sigma, const float* hf, const float* lf,
                         int count, AfterSample&& afterSample) noexcept
{
    // The filters' states and coefficients stay in registers over the chunk.
    L gain = loadAlignedLanes<L>(feedbackGain.data());
    L lowpassA = loadAlignedLanes<L>(lowpassCoefficient.data());
    L lowpassB = loadAlignedLanes<L>(lowpassComplement.data());
    L highpassC = loadAlignedLanes<L>(highpassCoefficient.data());
    L lowpassY = loadAlignedLanes<L>(lowpassState.data());
    L highpassY = loadAlignedLanes<L>(highpassState.data());
    L highpassX = loadAlignedLanes<L>(highpassInput.data());
    float* firstRow = rows();
    int row = writeIndex;
    for (int j = 0; j < count; ++j)
    {
        // Every line damps by the same amounts, so one coefficient serves all eight.
        const float h = std::clamp(hf[j], 0.0f, 1.0f);
        if (h != lastHfAmount[0])
        {
            updateLowpass(0, h);
            std::fill(lastHfAmount.begin(), lastHfAmount.end(), h);
            lowpassA = broadcastLanes<L>(lowpassCoefficient[0]);
            lowpassB = broadcastLanes<L>(lowpassComplement[0]);
        }
        const float l = std::clamp(lf[j], 0.0f, 1.0f);
        if (l != lastLfAmount[0])
        {
            updateHighpass(0, l);
            std::fill(lastLfAmount.begin(), lastLfAmount.end(), l);
            highpassC = broadcastLanes<L>(highpassCoefficient[0]);
        }

        const L lowpassed = gain * loadAlignedLanes<L>(m + numLines * j) * lowpassB + lowpassY * lowpassA;
        const L highpassed = (lowpassed + highpassY - highpassX) * highpassC;
        highpassX = lowpassed;
        lowpassY = flushTinyLanes(lowpassed);
        highpassY = flushTinyLanes(highpassed);

        const L v = flushTinyLanes(4.0f * fastTanhLanes(highpassY * 0.25f) + e[j] + sigma[j]);
        storeLanes(firstRow + (size_t)row * numLines, v);
        if (row == size - 1)
        {
            storeLanes(buffer.data(), v);
            row = 0;
        }
        else
            ++row;
        afterSample(j);
    }
    writeIndex = row;
    storeAlignedLanes(lowpassCoefficient.data(), lowpassA);
    storeAlignedLanes(lowpassComplement.data(), lowpassB);
    storeAlignedLanes(highpassCoefficient.data(), highpassC);
    storeAlignedLanes(lowpassState.data(), lowpassY);
    storeAlignedLanes(highpassState.data(), highpassY);
    storeAlignedLanes(highpassInput.data(), highpassX);
}
#pragma GCC diagnostic pop

} // namespace quellora
