/*
 * Checks the feedback gain of each line and the input gain that computeLoopGains derives from
 * decay time, line lengths, decay scales and sample rate. Two tests call the function directly,
 * with worked values and with decays beyond the cap. The third runs a ReverbEngine and uses the
 * same function as the yardstick for which decay time a block ran on.
 */
#include "EngineFixture.h"
#include "core/NetworkShape.h"
#include "dsp/LoopGains.h"

#include <gtest/gtest.h>

using namespace quellora;

namespace
{

// Lengths stay fractional: 23 ms at 44100 Hz is 1014.3 samples. The engine test compares gains
// exactly, so even another order of these multiplications could break it.
LineArray primeLengthsInSamples(float sampleRate)
{
    LineArray lengths;
    for (size_t k = 0; k < 8; ++k)
        lengths[k] = basePrimes[k] * 0.001f * sampleRate;
    return lengths;
}

const LineArray unitScales{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

} // namespace

TEST(LoopGains, FollowTheDecayTime)
{
    struct Case
    {
        float decay;
        float firstGain, lastGain, meanGain, inputGain, tolerance;
    };
    // A line's gain is 10^(-3 * length / decay): 23 ms at 2.5 s gives 10^-0.0276 = 0.9384. At 60 s
    // the same line would reach 0.9974, so the cap of 0.9905 takes over.
    const Case cases[] = {
        {2.5f, 0.9384f, 0.8039f, 0.874f, 0.35355338f, 0.0f},
        {10.0f, 0.98424f, 0.94689f, 0.9666f, 0.2297f, 0.0005f},
        {60.0f, 0.9905f, 0.9905f, 0.9905f, 0.1233f, 0.0005f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.decay);
        const auto gains = computeLoopGains(c.decay, primeLengthsInSamples(44100.0f), unitScales, 44100.0f);
        EXPECT_NEAR(gains.feedbackGain[0], c.firstGain, 0.0001f);
        EXPECT_NEAR(gains.feedbackGain[7], c.lastGain, 0.0001f);
        float sum = 0.0f;
        for (const float g : gains.feedbackGain)
            sum += g;
        EXPECT_NEAR(sum * 0.125f, c.meanGain, 0.0005f);
        if (c.tolerance == 0.0f)
        {
            EXPECT_EQ(gains.inputGain, 1.0f / std::sqrt(8.0f)); // below the reference: exactly 1/sqrt(8)
        }
        else
        {
            EXPECT_NEAR(gains.inputGain, c.inputGain, c.tolerance);
        }
    }
}

TEST(LoopGains, ScaledDecaysAreClampedSoNoLineGrows)
{
    LineArray scales;
    scales.fill(1000.0f);
    const auto gains = computeLoopGains(60.0f, primeLengthsInSamples(48000.0f), scales, 48000.0f);
    for (const float g : gains.feedbackGain)
        EXPECT_EQ(g, 0.9905f);
    EXPECT_TRUE(std::isfinite(gains.inputGain));
    EXPECT_GT(gains.inputGain, 0.0f);
}

TEST(LoopGains, ABlockUsesTheDecayReachedByTheEndOfThePreviousBlock)
{
    ReverbEngine engine;
    engine.prepare(44100.0, 512);
    EngineSettings s;
    s.decayTime = 10.0f;
    juce::AudioBuffer<float> buffer(2, 512);
    buffer.clear();
    engine.process(buffer, s);
    // The first block after preparing still runs on the default decay time.
    const auto initial = computeLoopGains(defaultOf(ParameterIndex::decayTime),
                                          primeLengthsInSamples(44100.0f), unitScales, 44100.0f);
    EXPECT_EQ(engine.getLines().getFeedbackGains(), initial.feedbackGain);
    EXPECT_EQ(engine.getInputGain(), initial.inputGain);

    // The exact match below means that the glide lands on 10 s itself, not merely near it.
    enginetest::settle(engine, s);
    const auto settled = computeLoopGains(10.0f, primeLengthsInSamples(44100.0f), unitScales, 44100.0f);
    EXPECT_EQ(engine.getLines().getFeedbackGains(), settled.feedbackGain);
}
