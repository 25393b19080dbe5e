#include "dsp/DelayNetwork.h"

#include "dsp/BasePrimes.h"

namespace quellora
{

void DelayNetwork::prepare(float sampleRate, double rampRate)
{
    lineSampleRate = sampleRate;
    size = 5 + (int)(0.341f * sampleRate);
    buffer.assign((size_t)size * numLines, 0.0f);
    writeIndex = 0;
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
    lastHfAmount.fill(-1.0f);
    lastLfAmount.fill(-1.0f);
    lengthsGliding = true;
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

void DelayNetwork::setLengthTargets(const std::array<float, 8>& lengthMs) noexcept
{
    for (size_t k = 0; k < numLines; ++k)
        setSmoothedTarget(lineLength[k], lengthMs[k] * 0.001f * lineSampleRate);
}

float DelayNetwork::updateLoopGains(float decayTime, const std::array<float, 8>& lineDecayScale) noexcept
{
    std::array<float, 8> lengths;
    for (size_t k = 0; k < numLines; ++k)
        lengths[k] = lineLength[k].getCurrentValue();
    const auto gains = computeLoopGains(decayTime, lengths, lineDecayScale, lineSampleRate);
    feedbackGain = gains.feedbackGain;
    return gains.inputGain;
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

        const int whole = (int)d;
        const float fraction = d - (float)whole;
        int a = writeIndex - whole;
        if (a < 0)
            a += size;
        int b = writeIndex - whole - 1;
        if (b < 0)
            b += size;
        o[k] = (1.0f - fraction) * buffer[(size_t)a * numLines + k] +
               fraction * buffer[(size_t)b * numLines + k];
    }
}

void DelayNetwork::write(const float* m, float e, float sigma, float hf, float lf) noexcept
{
    float* row = buffer.data() + (size_t)writeIndex * numLines;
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

        row[k] = flushTiny(4.0f * fastTanh(highpassState[k] * 0.25f) + e + sigma);
    }
    if (++writeIndex >= size)
        writeIndex = 0;
}

void DelayNetwork::readLanes(float depth, float* o) noexcept
{
    Lanes8 phase = loadLanes(lfoPhase.data()) + phaseIncrement;
    phase = selectLanes(phase >= twoPi, phase - twoPi, phase);
    storeLanes(lfoPhase.data(), phase);
    const Lanes8 folded = phase - floorLanes(phase / twoPi) * twoPi;
    const Lanes8 q = fastSineLanes(folded);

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
    alignas(16) float newer[8], older[8];
    for (size_t k = 0; k < numLines; ++k)
    {
        newer[k] = buffer[(size_t)newerIndex[k] * numLines + k];
        older[k] = buffer[(size_t)olderIndex[k] * numLines + k];
    }
    storeLanes(o, (1.0f - fraction) * loadLanes(newer) + fraction * loadLanes(older));
}

void DelayNetwork::writeLanes(const float* m, float e, float sigma, float hf, float lf) noexcept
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

    const Lanes8 lowpassed =
        loadLanes(feedbackGain.data()) * loadLanes(m) * loadLanes(lowpassComplement.data()) +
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
