/*
 * Plays the same noise and settings through three engines that differ only in their line path, and
 * compares both lane paths with the reference after each block. A run from the table fixes the
 * prepared size, the cycle of block sizes and the line lengths. The comparison stops at the first
 * block whose bits differ and says where.
 */
#include "support/LinePathRuns.h"

#include "core/NetworkShape.h"
#include "dsp/ReverbEngine.h"

#include <cmath>
#include <cstring>

namespace quellora::testing
{

const std::vector<LinePathRun>& linePathRuns()
{
    static const std::vector<LinePathRun> runs{
        {"whole blocks of 256", 256, {256}, 0.0f, 100.0f},
        {"odd blocks around a chunk", 512, {1, 7, 63, 64, 65, 129, 500, 512}, 0.0f, 100.0f},
        {"blocks beyond the prepared size", 100, {300, 37, 100}, 0.0f, 100.0f},
        {"prepared for 1", 1, {1}, 0.0f, 100.0f},
        {"prepared for 32", 32, {32, 31}, 0.0f, 100.0f},
        {"prepared for 64", 64, {64, 17}, 0.0f, 100.0f},
        {"prepared for 1024", 1024, {1024, 333}, 0.0f, 100.0f},
        {"prepared for 4096", 4096, {4096, 4095}, 0.0f, 100.0f},
        {"lines shorter than a chunk", 256, {256, 77}, 1.0f, 10.0f},
        {"lines shorter than their swing", 256, {256, 77}, 0.3f, 100.0f},
    };
    return runs;
}

namespace
{

void fillNoise(juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
}

} // namespace

std::string firstLinePathDifference(const LinePathRun& run)
{
    // `lanes` keeps the path the engine picks by itself; the other two are forced onto theirs
    // below.
    ReverbEngine lanes, baseline, reference;
    for (auto* engine : {&lanes, &baseline, &reference})
        engine->prepare(48000.0, run.prepared);
    baseline.setLinePath(ReverbEngine::LinePath::baselineLanes);
    reference.setLinePath(ReverbEngine::LinePath::reference);

    // Fixed seeds make a failure repeatable, and separate generators keep the noise from shifting
    // the settings.
    juce::Random random(11), noise(3);
    EngineSettings s;
    s.shimmerAmount = 100.0f;
    s.modDepth = run.modDepth;
    // Past a whole turn of the lines' buffer, so reads wrap around it.
    int played = 0;
    for (int block = 0; played < 24000; ++block)
    {
        const int n = run.blocks[(size_t)block % run.blocks.size()];
        s.hfDamping = 50.0f + 40.0f * std::sin(0.3f * (float)block);
        s.lfDamping = 30.0f + 20.0f * std::cos(0.2f * (float)block);
        if (block % 5 == 0)
        {
            // With the picture's lengths, blocks 0, 15, 30 and so on run without line data and
            // blocks 5 and 10 with it, so both switches are covered. Short-line runs keep it on,
            // or their lengths would not be used.
            s.hasLineData = run.shortLinesMs > 0.0f || block % 15 != 0;
            s.matrixBlend = s.hasLineData ? 80.0f * 0.01f * 0.65f : 0.0f;
            for (auto& x : s.feedbackMatrix)
                x = 2.0f * random.nextFloat() - 1.0f;
            for (size_t k = 0; k < (size_t)numLines; ++k)
                s.lineLengthMs[k] = run.shortLinesMs > 0.0f
                                        ? run.shortLinesMs * (1.0f + 0.1f * (float)k)
                                        : basePrimes[k] * (0.7f + 0.6f * random.nextFloat());
        }
        juce::AudioBuffer<float> a(2, n), b(2, n), r(2, n);
        // Processing works in place, so each engine needs its own copy of the input.
        fillNoise(a, noise);
        b.makeCopyOf(a);
        r.makeCopyOf(a);
        lanes.process(a, s);
        baseline.process(b, s);
        reference.process(r, s);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto bytes = (size_t)n * sizeof(float);
            const auto where = " differ from the reference in block " + std::to_string(block) + ", channel " +
                               std::to_string(channel);
            // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different.
            if (std::memcmp(a.getReadPointer(channel), r.getReadPointer(channel), bytes) != 0)
                return std::string(lanes.runsWideLanes() ? "the AVX2 lanes" : "the lanes") + where;
            if (std::memcmp(b.getReadPointer(channel), r.getReadPointer(channel), bytes) != 0)
                return "the SSE2 lanes" + where;
        }
        played += n;
    }
    return {};
}

} // namespace quellora::testing
