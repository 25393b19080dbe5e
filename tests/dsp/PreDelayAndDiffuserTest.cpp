/*
 * Follows the input on its way to the reverb network: the pre-delay and the diffuser gain on their
 * own, then both channels through a complete engine. The engine tests use wet-only settings and
 * call settle before the measured render, so that neither a dry share nor a gliding parameter
 * disturbs the exact sample positions and zeros they expect.
 */
#include "EngineFixture.h"
#include "dsp/Diffuser.h"
#include "dsp/PreDelay.h"

#include <gtest/gtest.h>

using namespace quellora;

TEST(PreDelay, HoldsTheImpulseForTheDelayInSamples)
{
    struct Case
    {
        float milliseconds;
        int samples;
    };
    // Milliseconds become samples as 20 * 44.1 = 882. Negative times count as 0, and 500 ms, which
    // would be 22050 samples, is held at 8864. A delay of 0 returns the input in the same call.
    const Case cases[] = {{20.0f, 882}, {200.0f, 8820}, {0.0f, 0}, {-5.0f, 0}, {500.0f, 8864}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.milliseconds);
        PreDelay preDelay;
        preDelay.prepare(44100.0f);
        preDelay.setDelay(c.milliseconds, 44100.0f);
        EXPECT_EQ(preDelay.getDelaySamples(), c.samples);
        // Stays at -1 if nothing comes out, which fails the comparison even for a delay of 0.
        int onset = -1;
        for (int i = 0; i <= c.samples; ++i)
        {
            const auto out = preDelay.process({i == 0 ? 1.0f : 0.0f, i == 0 ? -2.0f : 0.0f});
            if (out.left != 0.0f)
            {
                onset = i;
                EXPECT_EQ(out.right, -2.0f);
                break;
            }
        }
        EXPECT_EQ(onset, c.samples);
    }
}

TEST(Diffuser, GainSpansThirtyFiveToSixtyHundredths)
{
    EXPECT_FLOAT_EQ(Diffuser::gainFor(0.0f), 0.35f);
    EXPECT_FLOAT_EQ(Diffuser::gainFor(1.0f), 0.6f);
    // 100 and -100 lie far outside the 0 to 1 span; the clamp keeps the gain's magnitude below 1.
    EXPECT_FLOAT_EQ(Diffuser::gainFor(100.0f), 0.999f);
    EXPECT_FLOAT_EQ(Diffuser::gainFor(-100.0f), -0.999f);
}

TEST(InputStage, TheWetPathStartsAfterThePreDelay)
{
    // Wet only, 20 ms at 44100 Hz: nothing leaves the engine before sample 882; the early
    // reflections bring the first sound one tap after it.
    for (const float earlyMix : {0.0f, 100.0f})
    {
        SCOPED_TRACE(earlyMix);
        ReverbEngine engine;
        engine.prepare(44100.0, 4096);
        auto s = enginetest::wetOnlySettings();
        s.preDelay = 20.0f;
        s.earlyReflMix = earlyMix;
        enginetest::settle(engine, s);
        juce::AudioBuffer<float> buffer(2, 4096);
        buffer.clear();
        buffer.setSample(0, 0, 1.0f);
        // Equal samples on both channels add up; opposite ones would cancel before the network and
        // leave no onset to find.
        buffer.setSample(1, 0, 1.0f);
        engine.process(buffer, s);
        int onset = -1;
        for (int i = 0; i < buffer.getNumSamples() && onset < 0; ++i)
            if (buffer.getSample(0, i) != 0.0f || buffer.getSample(1, i) != 0.0f)
                onset = i;
        if (earlyMix > 0.0f)
            EXPECT_EQ(onset, 882 + engine.getEarlyReflections().getTapDelay(false, 0));
        else
            EXPECT_GT(onset, 882);
    }
}

TEST(InputStage, OppositeChannelsCancelBeforeTheNetwork)
{
    ReverbEngine engine;
    engine.prepare(48000.0, 512);
    auto s = enginetest::wetOnlySettings();
    juce::AudioBuffer<float> input(2, 48000);
    enginetest::fillNoise(input, 7);
    // The right channel becomes the exact negative of the left, so each pair sums to exactly zero
    // and the output can be compared without a tolerance.
    input.copyFrom(1, 0, input, 0, 0, input.getNumSamples());
    input.applyGain(1, 0, input.getNumSamples(), -1.0f);
    // Fully wet from the first sample: no dry share left over from the glide after preparing.
    enginetest::settle(engine, s);
    const auto out = enginetest::render(engine, input, s, 512);
    for (const float x : out)
        ASSERT_EQ(x, 0.0f);
}
