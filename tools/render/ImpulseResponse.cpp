/*
 * Measures the reverb: it renders the answer to one impulse and reads a decay time from it.
 * renderImpulseResponse supplies renderWithTail with a source that emits the impulse and a sink
 * that drops the lead-in. measureDecay reduces the result to energy per window, integrates it
 * backwards and lets fitDecay look for a straight stretch, and describeRt60 puts the outcome into
 * words.
 */
#include "ImpulseResponse.h"

#include "HostRender.h"

namespace quellora
{

juce::Result renderImpulseResponse(QuelloraProcessor& processor, double sampleRate, int blockSize,
                                   ImpulseResponse& response)
{
    // A half-scale impulse keeps the output limiter out of the response even with the dry
    // signal at full level; the response is scaled back to that of a unit impulse.
    constexpr float impulseLevel = 0.5f;
    // 24000 samples at 48000 Hz.
    const auto leadIn = (juce::int64)std::llround(0.5 * sampleRate);
    juce::int64 sourcePosition = 0;
    const BlockSource impulse = [&](juce::AudioBuffer<float>& block, int numSamples)
    {
        block.clear();
        // With blocks of 512 the impulse falls into the block that starts at 23552, at offset 448;
        // in the others the offset is out of range and the block stays silent.
        const auto offset = leadIn - sourcePosition;
        if (offset >= 0 && offset < numSamples)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample(ch, (int)offset, impulseLevel);
        sourcePosition += numSamples;
        return true;
    };

    std::vector<float> collected[2];
    juce::int64 sinkPosition = 0;
    const BlockSink keep = [&](const juce::AudioBuffer<float>& block, int numSamples)
    {
        // Blocks before the impulse are skipped whole, the one holding it from the impulse on, and
        // later ones not at all, as the difference turns negative and is limited to 0.
        const int skip = (int)juce::jlimit((juce::int64)0, (juce::int64)numSamples, leadIn - sinkPosition);
        for (int ch = 0; ch < 2; ++ch)
            collected[ch].insert(collected[ch].end(), block.getReadPointer(ch) + skip,
                                 block.getReadPointer(ch) + numSamples);
        sinkPosition += numSamples;
        return true;
    };

    RenderRequest request;
    request.sampleRate = sampleRate;
    request.blockSize = blockSize;
    // The input ends with the impulse itself, so all that follows is rendered and trimmed as tail.
    request.inputLength = leadIn + 1;
    auto result = renderWithTail(processor, request, impulse, keep);
    if (result.failed())
        return result;

    const int length = juce::jmax(1, (int)collected[0].size());
    response.sampleRate = sampleRate;
    response.audio.setSize(2, length);
    response.audio.clear();
    for (int ch = 0; ch < 2; ++ch)
        response.audio.copyFrom(ch, 0, collected[ch].data(), (int)collected[ch].size(), 1.0f / impulseLevel);
    return juce::Result::ok();
}

static float toDb(double energy, double reference)
{
    // Energies are already squares, hence 10 and not 20. The lower bound gives -300 dB for zero,
    // and for a remainder that rounding has pushed below zero.
    return (float)(10.0 * std::log10(juce::jmax(energy / reference, 1.0e-30)));
}

// Least-squares line through the decay curve between two levels below its start.
static bool fitDecay(DecayMeasurement& m, float upperDb, float lowerDb)
{
    const auto& curve = m.decayCurveDb;
    size_t first = 0;
    while (first < curve.size() && curve[first] > upperDb)
        ++first;
    size_t last = first;
    while (last < curve.size() && curve[last] > lowerDb)
        ++last;
    // The curve has to reach the lower level, and at least four windows must take part.
    if (last >= curve.size() || last < first + 3)
        return false;

    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = (double)(last - first + 1);
    for (size_t i = first; i <= last; ++i)
    {
        const double t = ((double)i + 0.5) * m.windowSeconds;
        sx += t;
        sy += curve[i];
        sxx += t * t;
        sxy += t * curve[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    if (!(slope < 0.0))
        return false;

    m.fitSlopeDbPerSecond = slope;
    m.fitStartSeconds = ((double)first + 0.5) * m.windowSeconds;
    m.fitEndSeconds = ((double)last + 0.5) * m.windowSeconds;
    // The fitted line's own level at the first window, which may differ from the curve's level
    // there.
    m.fitStartDb = (sy - slope * sx) / n + slope * m.fitStartSeconds;
    // A slope of -25 dB per second gives 2.4 s.
    m.rt60Seconds = -60.0 / slope;
    return true;
}

constexpr float cutWhileLoudDb = -45.0f;

DecayMeasurement measureDecay(const ImpulseResponse& response)
{
    DecayMeasurement m;
    const int window = juce::jmax(1, (int)std::lround(m.windowSeconds * response.sampleRate));
    // The window is a whole number of samples, so its true duration is stored: at 22050 Hz, 220.5
    // rounds to 221 samples, about 0.01002 s. Times worked out from window indices depend on it.
    m.windowSeconds = window / response.sampleRate;
    const int length = response.audio.getNumSamples();
    // Rounds up, so the last window may be only partly filled.
    const int windows = (length + window - 1) / window;

    std::vector<double> energy((size_t)windows, 0.0);
    for (int ch = 0; ch < response.audio.getNumChannels(); ++ch)
    {
        const float* x = response.audio.getReadPointer(ch);
        for (int i = 0; i < length; ++i)
            energy[(size_t)(i / window)] += (double)x[i] * x[i];
    }

    double loudest = 0.0, total = 0.0;
    for (double e : energy)
    {
        loudest = juce::jmax(loudest, e);
        total += e;
    }
    // A silent response has no level to refer to; the curves stay empty and rt60Seconds negative.
    if (total <= 0.0)
        return m;

    double remaining = total;
    for (double e : energy)
    {
        m.envelopeDb.push_back(toDb(e, loudest));
        m.decayCurveDb.push_back(toDb(remaining, total));
        remaining -= e;
    }

    // A response cut while still loud (by the 20 s bound) has no decay to read: the backward
    // integral of a truncated tail would invent one.
    m.endLevelDb = m.envelopeDb.back();
    if (m.endLevelDb > cutWhileLoudDb)
        return m;

    const std::pair<float, const char*> spans[] = {{-35.0f, "T30"}, {-25.0f, "T20"}, {-15.0f, "T10"}};
    // The widest span that fits wins. T30 covers -5 to -35 dB, and its slope is extended to 60 dB.
    for (const auto& [lower, name] : spans)
        if (fitDecay(m, -5.0f, lower))
        {
            m.rt60Method = name;
            break;
        }
    return m;
}

juce::String describeRt60(const DecayMeasurement& decay)
{
    if (decay.rt60Seconds > 0.0)
        return juce::String(decay.rt60Seconds, 2) + " s (" + decay.rt60Method + ")";
    if (decay.endLevelDb > cutWhileLoudDb)
        return "not measurable: still at " + juce::String(juce::roundToInt(decay.endLevelDb)) +
               " dB where the response ends";
    return "not measurable: the response is too short";
}

} // namespace quellora
