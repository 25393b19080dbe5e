/*
 * Runs the whole reverb engine and checks the audio that comes out: mixing, block handling, early
 * reflections, vector lanes and decay time. Many tests use renderFresh, which gives every run a
 * new engine with settled smoothers, so that two outputs can be compared bit for bit. Tests that
 * hold two engines skip the settling and give both the same history instead. Rendered output holds
 * the channels one after the other, so sample i of channel c in a run of n samples is at c * n +
 * i.
 */
#include "EngineFixture.h"
#include "support/LinePathRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace quellora;
using namespace quellora::enginetest;

namespace
{

// maximumBlock is what prepare is told and block is what render hands over, so the two can be set
// apart.
struct Run
{
    double sampleRate = 44100.0;
    int maximumBlock = 512;
    int block = 512;
};

// Settling comes before the input: 16 blocks of 512 silent samples bring the smoothers to s, so
// the first input sample is already processed with the final settings. Without it the start of the
// output would also show the smoothers gliding.
std::vector<float> renderFresh(const juce::AudioBuffer<float>& input, const EngineSettings& s, Run run = {})
{
    ReverbEngine engine;
    engine.prepare(run.sampleRate, run.maximumBlock);
    settle(engine, s);
    return render(engine, input, s, run.block);
}

// The same seed gives the same samples, which lets separate runs share an input.
juce::AudioBuffer<float> noise(int channels, int samples, uint32_t seed)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    fillNoise(buffer, seed);
    return buffer;
}

} // namespace

TEST(EngineMix, WetAndDryShares)
{
    const auto input = noise(2, 2048, 1);
    struct Case
    {
        const char* name;
        float wet, width, gainDb;
    };
    const Case cases[] = {
        {"wet 0: the input itself", 0.0f, 100.0f, 0.0f},
        {"wet 100: no dry at the first sample", 100.0f, 100.0f, 0.0f},
        {"width 0: mid on both sides", 100.0f, 0.0f, 0.0f},
        {"gain -100 dB: silence", 40.0f, 100.0f, -100.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineSettings s;
        s.wetDryMix = c.wet;
        s.stereoWidth = c.width;
        s.outputGain = c.gainDb;
        const auto out = renderFresh(input, s);
        const auto* left = out.data();
        const auto* right = out.data() + 2048;
        for (int i = 0; i < 2048; ++i)
        {
            // Converted plainly, -100 dB would still be a gain of 0.00001 and leave small values
            // behind. The exact zeros require the bottom of the range to mute completely.
            if (c.gainDb <= -100.0f)
            {
                ASSERT_EQ(left[i], 0.0f);
                ASSERT_EQ(right[i], 0.0f);
            }
            else if (c.wet == 0.0f)
            {
                // Compared exactly: with no wet share and 0 dB of gain, the dry path must not even
                // round a sample.
                ASSERT_EQ(left[i], input.getSample(0, i));
                ASSERT_EQ(right[i], input.getSample(1, i));
            }
            else if (c.width == 0.0f)
            {
                ASSERT_EQ(left[i], right[i]);
            }
        }
        if (c.wet == 100.0f && c.width > 0.0f)
        {
            EXPECT_EQ(left[0], 0.0f); // the reverb cannot answer before its shortest path
        }
    }
}

TEST(EngineMix, TheTailEndsInExactZeros)
{
    EngineSettings s;
    s.decayTime = 0.1f;
    s.shimmerAmount = 100.0f;
    // The burst lasts 8820 / 44100 = 0.2 s of the 6 s. The loop at the end looks at the last
    // second alone, which begins 4.8 s after the burst stops, a long time against a decay of 0.1
    // s.
    const int loud = 8820, total = 6 * 44100;
    juce::AudioBuffer<float> input(2, total);
    input.clear();
    juce::AudioBuffer<float> burst(2, loud);
    fillNoise(burst, 9, 1.0f);
    for (int c = 0; c < 2; ++c)
        input.copyFrom(c, 0, burst, c, 0, loud);
    // The feedback must reach true zero rather than go on circulating ever smaller values, hence
    // the exact comparison below.
    const auto out = renderFresh(input, s);
    for (int c = 0; c < 2; ++c)
        for (int i = total - 44100; i < total; ++i)
            ASSERT_EQ(out[(size_t)(c * total + i)], 0.0f) << i;
}

TEST(EngineBlocks, ZeroSampleAndZeroChannelBlocksChangeNothing)
{
    const auto input = noise(2, 4096, 2);
    EngineSettings s;
    ReverbEngine plain, interrupted;
    plain.prepare(48000.0, 256);
    interrupted.prepare(48000.0, 256);
    const auto expected = render(plain, input, s, 256);

    std::vector<float> out(2 * 4096);
    juce::AudioBuffer<float> block(2, 256);
    for (int start = 0; start < 4096; start += 256)
    {
        // The second buffer has a length of 64 but no channels. An engine that looked at the
        // sample count alone would move its delay positions and modulation on by 64 samples, and
        // the following output would no longer match.
        juce::AudioBuffer<float> empty(2, 0), noChannels(0, 64);
        interrupted.process(empty, s);
        interrupted.process(noChannels, s);
        for (int c = 0; c < 2; ++c)
            block.copyFrom(c, 0, input, c, start, 256);
        interrupted.process(block, s);
        for (int c = 0; c < 2; ++c)
            std::copy(block.getReadPointer(c), block.getReadPointer(c) + 256, out.begin() + c * 4096 + start);
    }
    EXPECT_TRUE(bitIdentical(out, expected));
}

TEST(EngineBlocks, MonoAndFourChannelBuffers)
{
    const auto stereoInput = noise(2, 2048, 3);
    juce::AudioBuffer<float> mono(1, 2048), dualMono(2, 2048), quad(4, 2048);
    mono.copyFrom(0, 0, stereoInput, 0, 0, 2048);
    for (int c = 0; c < 2; ++c)
        dualMono.copyFrom(c, 0, stereoInput, 0, 0, 2048);
    // All four channels get noise first and the front pair is then overwritten with the stereo
    // input. Channels 2 and 3 therefore carry a signal that would show if it leaked into the
    // result.
    fillNoise(quad, 4);
    for (int c = 0; c < 2; ++c)
        quad.copyFrom(c, 0, stereoInput, c, 0, 2048);

    EngineSettings s;
    const auto monoOut = renderFresh(mono, s);
    const auto dualOut = renderFresh(dualMono, s);
    // A mono input feeds both sides; the single channel carries the left result.
    EXPECT_TRUE(bitIdentical(monoOut, std::vector<float>(dualOut.begin(), dualOut.begin() + 2048)));

    // The first 4096 values are the front pair, 2048 for each channel. The rest belongs to
    // channels 2 and 3, which the engine has to clear rather than pass through.
    const auto quadOut = renderFresh(quad, s);
    const auto stereoOut = renderFresh(stereoInput, s);
    EXPECT_TRUE(bitIdentical(std::vector<float>(quadOut.begin(), quadOut.begin() + 4096), stereoOut));
    for (size_t i = 4096; i < quadOut.size(); ++i)
        ASSERT_EQ(quadOut[i], 0.0f);
}

TEST(EngineBlocks, ABlockLongerThanPreparedRunsInPieces)
{
    const auto input = noise(2, 3000, 5);
    EngineSettings s;
    s.shimmerAmount = 60.0f;
    ReverbEngine whole, pieces;
    whole.prepare(44100.0, 256);
    pieces.prepare(44100.0, 256);
    const auto longBlocks = render(whole, input, s, 1000);
    std::vector<float> expected(2 * 3000);
    // A block of 1000 with a prepared maximum of 256 splits into 256, 256, 256 and 232. Rendering
    // each chunk of 1000 separately makes the same cuts, whereas cutting all 3000 samples by 256
    // would put a boundary at 1024 instead of 1000. The engine is kept from chunk to chunk so its
    // state runs on.
    for (int start = 0; start < 3000; start += 1000)
    {
        juce::AudioBuffer<float> chunk(2, 1000);
        for (int c = 0; c < 2; ++c)
            chunk.copyFrom(c, 0, input, c, start, 1000);
        const auto piece = render(pieces, chunk, s, 256);
        for (int c = 0; c < 2; ++c)
            std::copy(piece.begin() + c * 1000, piece.begin() + (c + 1) * 1000,
                      expected.begin() + c * 3000 + start);
    }
    EXPECT_TRUE(bitIdentical(longBlocks, expected));
}

TEST(EngineBlocks, NonFiniteInputIsSilenceForBothPaths)
{
    auto dirty = noise(2, 8192, 6);
    auto clean = dirty;
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // NaN lands at 1000 and 1001, infinity at 1700 and 1701, negative infinity at 2400 and 2401.
    // The shift by one between the channels means that each side is bad while the other still has
    // a normal sample. The clean copy has zeros in the same places.
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 2; ++c)
        {
            dirty.setSample(c, 1000 + 700 * i + c, bad[i]);
            clean.setSample(c, 1000 + 700 * i + c, 0.0f);
        }
    EngineSettings s;
    s.shimmerAmount = 50.0f;
    const auto dirtyOut = renderFresh(dirty, s);
    // One value that is not finite would circulate in the feedback for good, so the whole output
    // is searched, not only the samples near the bad ones.
    for (const float x : dirtyOut)
        ASSERT_TRUE(std::isfinite(x));
    EXPECT_TRUE(bitIdentical(dirtyOut, renderFresh(clean, s)));
}

TEST(EarlyReflections, AtZeroTheOutputIsTheEngineWithoutTheStage)
{
    const auto input = noise(2, 8192, 8);
    EngineSettings s;
    s.earlyReflMix = 0.0f;
    ReverbEngine with, without;
    with.prepare(48000.0, 512);
    without.prepare(48000.0, 512);
    without.setEarlyReflectionsEnabled(false);
    EXPECT_TRUE(bitIdentical(render(with, input, s, 512), render(without, input, s, 512)));

    // Raised, the stage adds to the wet signal.
    s.earlyReflMix = 100.0f;
    // Both engines go on from the states the first comparison found equal in output, so the
    // difference comes from the stage being heard in one of them.
    EXPECT_FALSE(bitIdentical(render(with, input, s, 512), render(without, input, s, 512)));
}

TEST(EarlyReflections, TapsKeepTheirTimesAtEveryRate)
{
    for (const double rate : {44100.0, 96000.0})
    {
        ReverbEngine engine;
        engine.prepare(rate, 64);
        const auto& early = engine.getEarlyReflections();
        for (size_t j = 0; j < EarlyReflections::tapsPerSide; ++j)
        {
            // Repeats the calculation in single precision and in this order. The cast truncates,
            // so a product that rounds to just below a whole number instead of onto it would give
            // a delay one sample shorter.
            EXPECT_EQ(early.getTapDelay(false, j),
                      (int)(EarlyReflections::leftTaps[j].milliseconds * 0.001f * (float)rate));
            EXPECT_EQ(early.getTapDelay(true, j),
                      (int)(EarlyReflections::rightTaps[j].milliseconds * 0.001f * (float)rate));
        }
    }
}

TEST(EngineLanes, TheLanePathsMatchTheReferenceBitForBit)
{
    // The default lanes are AVX2 ones where the processor has them, so both vector builds
    // are checked here.
    for (const auto& run : quellora::testing::linePathRuns())
        EXPECT_EQ(quellora::testing::firstLinePathDifference(run), "") << run.name;
}

namespace
{

// Reverberation time from the Schroeder integral of the impulse response, fitted between
// -5 and -35 dB and extrapolated to 60 dB.
double measureRt60(const std::vector<float>& left, const std::vector<float>& right, double sampleRate)
{
    // The extra last entry stays zero, so the backward sum needs no special case at the end. Each
    // entry then holds the energy of both channels from that sample onwards, which makes the curve
    // fall steadily where the raw response jumps about.
    std::vector<double> remaining(left.size() + 1, 0.0);
    for (size_t i = left.size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + (double)left[i] * left[i] + (double)right[i] * right[i];
    const double total = remaining[0];
    double sumT = 0, sumL = 0, sumTT = 0, sumTL = 0;
    int count = 0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        // The level starts at 0 dB and only falls. Entries with no energy left give minus infinity
        // and are dropped by the lower limit. The total must be above zero, or the ratio is not a
        // number.
        const double level = 10.0 * std::log10(remaining[i] / total);
        if (level > -5.0 || level < -35.0)
            continue;
        const double t = (double)i / sampleRate;
        sumT += t;
        sumL += level;
        sumTT += t * t;
        sumTL += t * level;
        ++count;
    }
    // Least-squares slope in dB per second. A slope of -24 gives -60 / -24 = 2.5 s.
    const double slope = (count * sumTL - sumT * sumL) / (count * sumTT - sumT * sumT);
    return -60.0 / slope;
}

} // namespace

TEST(EngineDecay, TheImpulseResponseDecaysInTheDecayTime)
{
    for (const float decay : {0.8f, 2.5f})
    {
        SCOPED_TRACE(decay);
        auto s = wetOnlySettings();
        s.decayTime = decay;
        // Damping shortens the decay of part of the spectrum, so both kinds are off to leave
        // decayTime as the one thing measured.
        s.hfDamping = 0.0f;
        s.lfDamping = 0.0f;
        // Twice the decay time, 220500 samples for 2.5 s, lets the response fall by about 120 dB.
        // The energy cut off at the end is then too small to bend the curve between -5 and -35 dB.
        const int length = (int)(2.0f * decay * 44100.0f);
        juce::AudioBuffer<float> impulse(2, length);
        impulse.clear();
        impulse.setSample(0, 0, 0.5f);
        impulse.setSample(1, 0, 0.5f);
        const auto out = renderFresh(impulse, s);
        const std::vector<float> left(out.begin(), out.begin() + length),
            right(out.begin() + length, out.end());
        const double rt60 = measureRt60(left, right, 44100.0);
        RecordProperty("rt60_for_" + std::to_string(decay), std::to_string(rt60));
        // Within 15 per cent: 2.125 to 2.875 s for a setting of 2.5 s.
        EXPECT_NEAR(rt60, decay, 0.15 * decay);
    }
}
