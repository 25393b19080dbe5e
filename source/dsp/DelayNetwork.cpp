/*
 * Runs eight delay lines whose lengths glide and are modulated by sines, and filters and limits
 * the signal fed back into them. The lines share one ring buffer, with a row of eight samples per
 * time step and a single writeIndex. prepare() must come first; in each block the length targets
 * are set before beginBlock() and getLongestChunk(), which rely on them. read() taps the lines and
 * advances glides and phases, while write() stores one row and moves writeIndex on.
 */
#include "dsp/DelayNetwork.h"

#include "core/NetworkShape.h"

#include <cstring>

namespace quellora
{

void DelayNetwork::prepare(float sampleRate, double rampRate)
{
    lineSampleRate = sampleRate;
    // The ring holds about 341 ms, which is 15043 rows at 44.1 kHz; the buffer has one more row
    // for the copy storeRow() makes.
    size = 5 + (int)(0.341f * sampleRate);
    buffer.assign((size_t)(size + 1) * numLines, 0.0f);
    writeIndex = 0;
    // A glide takes 0.1 s and advances once per read(), so rampRate has to be the rate of those
    // calls: 48000 gives 4800 steps.
    const auto rampSteps = (int)std::floor(0.1 * rampRate);
    for (size_t k = 0; k < numLines; ++k)
    {
        lineLength[k].reset(rampSteps);
        lineLength[k].setCurrentAndTargetValue(basePrimes[k] * 0.001f * sampleRate);
        lfoPhase[k] = (float)k * (twoPi * 0.125f);
    }
    lowpassState.fill(0.0f);
    highpassState.fill(0.0f);
    highpassInput.fill(0.0f);
    // Outside the clamped range of 0 to 1, so the first write() computes each line's filter
    // coefficients.
    lastHfAmount.fill(-1.0f);
    lastLfAmount.fill(-1.0f);
    lengthsGliding = true;
    // The sample rate is not among the inputs updateLoopGains() compares, so gains from an earlier
    // rate must be dropped here.
    gainsKnown = false;
}

void DelayNetwork::reset() noexcept
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    lastHfAmount.fill(-1.0f);
    lastLfAmount.fill(-1.0f);
    writeIndex = 0;
    lowpassState.fill(0.0f);
    highpassState.fill(0.0f);
    highpassInput.fill(0.0f);
    lfoPhase.fill(0.0f);
}

void DelayNetwork::setLengthTargets(const LineArray& lengthMs) noexcept
{
    for (size_t k = 0; k < numLines; ++k)
        setSmoothedTarget(lineLength[k], lengthMs[k] * 0.001f * lineSampleRate);
}

// Works from the current lengths, not the targets, so the gains follow a glide and are computed
// anew while it lasts.
float DelayNetwork::updateLoopGains(float decayTime, const LineArray& lineDecayScale) noexcept
{
    LoopGainInputs inputs{decayTime, {}, lineDecayScale};
    for (size_t k = 0; k < numLines; ++k)
        inputs.lengths[k] = lineLength[k].getCurrentValue();
    // The same inputs, bit for bit, give the same gains: settled knobs skip sixteen powers.
    if (!gainsKnown || std::memcmp(&inputs, &gainInputs, sizeof(inputs)) != 0)
    {
        const auto gains = computeLoopGains(decayTime, inputs.lengths, lineDecayScale, lineSampleRate);
        feedbackGain = gains.feedbackGain;
        inputGain = gains.inputGain;
        gainInputs = inputs;
        gainsKnown = true;
    }
    return inputGain;
}

void DelayNetwork::beginBlock() noexcept
{
    // Targets change only between blocks, so a line that is not gliding now stays put.
    lengthsGliding = false;
    for (size_t k = 0; k < numLines; ++k)
    {
        lengthsGliding = lengthsGliding || lineLength[k].isSmoothing();
        lengthsHeld[k] = lineLength[k].getTargetValue();
    }
}

void DelayNetwork::updateLowpass(size_t k, float h) noexcept
{
    lastHfAmount[k] = h;
    // 18 kHz at no damping, falling exponentially to 400 Hz at full damping.
    const float cutoff = std::pow(0.022222223f, h) * 18000.0f;
    // At h = 0.5 the cutoff is about 2683 Hz, and at 48 kHz a is about 0.704. The two weights sum
    // to 1, so a steady signal passes unchanged.
    const float a = std::exp(-cutoff * twoPi / lineSampleRate);
    lowpassCoefficient[k] = a;
    lowpassComplement[k] = 1.0f - a;
}

void DelayNetwork::updateHighpass(size_t k, float l) noexcept
{
    lastLfAmount[k] = l;
    // 5 Hz at no damping, rising exponentially to 500 Hz at full damping.
    const float cutoff = std::pow(100.0f, l) * 5.0f;
    const float rc = 1.0f / (cutoff * twoPi);
    highpassCoefficient[k] = rc / (1.0f / lineSampleRate + rc);
}

float DelayNetwork::delayFor(float q, float depth, float length) const noexcept
{
    float d = q * depth * depthScale + length;
    if (d < 1.0f)
        d = 1.0f;
    else
        d = std::min(d, std::min((float)(size - 1), 1.5f * length));
    // At most size - 2, so that the older neighbour read() needs, one row further back, is still
    // in the ring.
    return std::max(std::min(d, (float)(size - 2)), 0.0f);
}

void DelayNetwork::read(float depth, float* o) noexcept
{
    for (size_t k = 0; k < numLines; ++k)
    {
        float phase = lfoPhase[k] + phaseIncrement;
        if (phase >= twoPi)
            phase = phase - twoPi;
        lfoPhase[k] = phase;
        const float folded = phase - std::floor(phase / twoPi) * twoPi;
        const float q = fastSine(folded);
        const float length = lineLength[k].getNextValue();
        const float d = delayFor(q, depth, length);

        // Interpolates between two rows: a delay of 1104.25 takes 0.75 of the row 1104 back and
        // 0.25 of the one 1105 back.
        const int whole = (int)d;
        const float fraction = d - (float)whole;
        int a = writeIndex - whole;
        if (a < 0)
            a += size;
        int b = writeIndex - whole - 1;
        if (b < 0)
            b += size;
        const float* newest = rows();
        o[k] = (1.0f - fraction) * newest[(size_t)a * numLines + k] +
               fraction * newest[(size_t)b * numLines + k];
    }
}

void DelayNetwork::write(const float* m, float e, float sigma, float hf, float lf) noexcept
{
    float row[numLines];
    for (size_t k = 0; k < numLines; ++k)
    {
        const float h = std::clamp(hf, 0.0f, 1.0f);
        if (h != lastHfAmount[k])
            updateLowpass(k, h);
        const float l = std::clamp(lf, 0.0f, 1.0f);
        if (l != lastLfAmount[k])
            updateHighpass(k, l);

        const float lowpassed =
            feedbackGain[k] * m[k] * lowpassComplement[k] + lowpassState[k] * lowpassCoefficient[k];
        const float highpassed = (lowpassed + highpassState[k] - highpassInput[k]) * highpassCoefficient[k];
        highpassInput[k] = lowpassed;
        lowpassState[k] = flushTiny(lowpassed);
        highpassState[k] = flushTiny(highpassed);

        // Only the filtered feedback goes through fastTanh; e and sigma are added after it and are
        // not limited.
        row[k] = flushTiny(4.0f * fastTanh(highpassState[k] * 0.25f) + e + sigma);
    }
    storeRow(row);
}

void DelayNetwork::storeRow(const float* row) noexcept
{
    std::copy_n(row, numLines, rows() + (size_t)writeIndex * numLines);
    if (writeIndex == size - 1)
        std::copy_n(row, numLines, buffer.data());
    if (++writeIndex >= size)
        writeIndex = 0;
}

// Gives how many samples can be read before the first of them is written. A settled length of 1104
// with a swing of 20 allows 1104 - 20 - 1 = 1083, then capped at maxChunk; a gliding line counts
// with the shorter of its current and target lengths.
int DelayNetwork::getLongestChunk(float deepest) const noexcept
{
    // A read's whole delay is at least the shortest length this block glides through, less
    // the deepest swing and a sample for rounding; short lines are capped at 1.5 lengths.
    const float swing = 1.001f * std::abs(deepest) * depthScale;
    float shortest = (float)(size - 2);
    for (const auto& length : lineLength)
    {
        const float least = std::min(length.getCurrentValue(), length.getTargetValue());
        shortest = std::min({shortest, least - swing - 1.0f, 1.5f * least - 1.0f});
    }
    // Below one sample every read precedes its write anyway: chunks of one sample.
    if (!(shortest >= 1.0f))
        return 1;
    return std::min(maxChunk, (int)shortest);
}

} // namespace quellora
