/*
 * Pins down what prepare derives from the sample rate: buffer sizes, allpass delays, line lengths,
 * modulation phases and the limiter's fade-in. It also checks how long a line takes to glide to a
 * new length, and how the state after reset differs from the state after prepare.
 */
#include "dsp/ReverbEngine.h"
#include "dsp/OutputLimiter.h"

#include <gtest/gtest.h>

using namespace quellora;

TEST(EngineSizing, BuffersAndStartLengthsFollowTheSampleRate)
{
    struct Case
    {
        double sampleRate;
        int preDelaySize;
        std::array<int, 4> allpassDelay;
        int lineSize;
        int fadeIn;
    };
    // The allpass delays are 5, 11, 19 and 28 ms, truncated: 19 ms is 837.9 samples at 44100 and
    // becomes 837. The fade-in is 10 ms.
    const Case cases[] = {
        {44100.0, 8865, {220, 485, 837, 1234}, 15043, 441},
        {48000.0, 9649, {240, 528, 912, 1344}, 16373, 480},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sampleRate);
        ReverbEngine engine;
        engine.prepare(c.sampleRate, 512);
        EXPECT_EQ(engine.getPreDelay().getBufferSize(), c.preDelaySize);
        for (size_t j = 0; j < 4; ++j)
        {
            EXPECT_EQ(engine.getDiffuser().getStage(j).getDelaySamples(), c.allpassDelay[j]);
            EXPECT_EQ(engine.getDiffuser().getStage(j).getBufferSize(), c.allpassDelay[j] + 3);
        }
        EXPECT_EQ(engine.getLines().getBufferSize(), c.lineSize);

        OutputLimiter limiter;
        limiter.prepare(c.sampleRate);
        EXPECT_EQ(limiter.fadeInLength, c.fadeIn);
        EXPECT_EQ(limiter.fadeInRemaining, c.fadeIn);
        EXPECT_EQ(limiter.limiterGain, 1.0f);
    }
}

TEST(EngineSizing, LinesStartAtThePrimeLengthsSpreadInPhase)
{
    ReverbEngine engine;
    engine.prepare(44100.0, 512);
    // 23, 29, 37, 41, 53, 61, 71 and 79 ms at 44.1 samples each. The phases checked below advance
    // by pi / 4 a line, which spreads eight lines over one full cycle.
    const float expected[] = {1014.3f, 1278.9f, 1631.7f, 1808.1f, 2337.3f, 2690.1f, 3131.1f, 3483.9f};
    for (size_t k = 0; k < 8; ++k)
    {
        const auto& length = engine.getLines().getLineLength(k);
        EXPECT_NEAR(length.getCurrentValue(), expected[k], 0.01f);
        EXPECT_EQ(length.getTargetValue(), length.getCurrentValue());
        EXPECT_NEAR(engine.getLines().getLfoPhase(k), (float)k * 0.78539816f, 1e-6f);
    }
}

TEST(EngineSizing, LineLengthGlideTakes4410StepsAt44100)
{
    ReverbEngine engine;
    engine.prepare(44100.0, 4410);
    EngineSettings s;
    s.hasLineData = true;
    s.lineLengthMs[0] = 33.0f;
    juce::AudioBuffer<float> buffer(2, 4409);
    buffer.clear();
    engine.process(buffer, s);
    EXPECT_TRUE(engine.getLines().getLineLength(0).isSmoothing());
    buffer.setSize(2, 1);
    buffer.clear();
    engine.process(buffer, s);
    EXPECT_FALSE(engine.getLines().getLineLength(0).isSmoothing());
    EXPECT_NEAR(engine.getLines().getLineLength(0).getCurrentValue(), 33.0f * 44.1f, 0.01f);
}

TEST(EngineSizing, ResetAfterReleaseRunsTheLfosInPhase)
{
    ReverbEngine engine;
    engine.prepare(44100.0, 512);
    // prepare leaves the phases spread and reset puts them all at zero, so the two calls are not
    // interchangeable.
    engine.reset();
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ(engine.getLines().getLfoPhase(k), 0.0f);
}
