/*
 * Pins down the limiter's gain curve, its gain state from sample to sample and the fade-in after
 * preparation, first on a bare OutputLimiter and then through the whole processor. The gain tests
 * set fadeInRemaining to 0 after preparing, since the fade's weights would otherwise scale the
 * first samples. The processor test leaves the fade running and rebuilds the expected output from
 * a smoother and the weight function.
 */
#include "dsp/EngineSettings.h"
#include "dsp/OutputLimiter.h"
#include "dsp/Smoothing.h"
#include "plugin/PluginProcessor.h"
#include "plugin/ProcessorInternals.h"

#include <gtest/gtest.h>

using namespace quellora;

TEST(OutputLimiter, SoftKneeAboveNinetyHundredths)
{
    struct Case
    {
        float peak, gain, outputPeak;
    };
    // Up to 0.9 the gain is 1. Above that the output still rises, but ever more slowly: 1.0 gives
    // 0.919927, 2.0 gives 1.054994 and 10.0 gives 1.08, so limited output can exceed 1.0.
    const Case cases[] = {
        {0.5f, 1.0f, 0.5f},           {0.9f, 1.0f, 0.9f},           {0.95f, 0.957885f, 0.909991f},
        {1.0f, 0.919927f, 0.919927f}, {2.0f, 0.527497f, 1.054994f}, {10.0f, 0.108f, 1.08f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.peak);
        EXPECT_NEAR(OutputLimiter::targetGain(c.peak), c.gain, 2e-6f);

        // A fresh limiter attacks at once: the block's peak comes out at the knee's level.
        OutputLimiter limiter;
        limiter.prepare(44100.0);
        limiter.fadeInRemaining = 0;
        juce::AudioBuffer<float> buffer(2, 1);
        buffer.setSample(0, 0, c.peak);
        buffer.setSample(1, 0, -0.5f * c.peak);
        limiter.process(buffer);
        EXPECT_NEAR(buffer.getSample(0, 0), c.outputPeak, 2e-6f);
    }
}

TEST(OutputLimiter, RecoversWithTheReleaseAndDropsAgainAtOnce)
{
    OutputLimiter limiter;
    limiter.prepare(44100.0);
    // This equals exp(-1 / 6615): a gap multiplied by it once per sample shrinks to 1/e in 6615
    // samples, which is 150 ms at 44100 Hz.
    EXPECT_NEAR(limiter.limiterRelease, 0.99984884f, 1e-8f);
    limiter.fadeInRemaining = 0;

    juce::AudioBuffer<float> buffer(2, 3);
    buffer.clear();
    buffer.setSample(0, 0, 2.0f);
    // The gain must fall to 0.108 on this very sample, with no attack ramp, so that 10 comes out
    // as 1.08.
    buffer.setSample(0, 2, 10.0f);
    limiter.process(buffer);
    const float afterPeak = OutputLimiter::targetGain(2.0f);
    const float recovered = afterPeak + (1.0f - limiter.limiterRelease) * (1.0f - afterPeak);
    EXPECT_FLOAT_EQ(buffer.getSample(0, 2), 10.0f * OutputLimiter::targetGain(10.0f));
    EXPECT_GT(recovered, afterPeak);
    EXPECT_FLOAT_EQ(limiter.limiterGain, OutputLimiter::targetGain(10.0f));
}

TEST(OutputLimiter, NeverFallsBelowMinusFortyDecibels)
{
    OutputLimiter limiter;
    limiter.prepare(48000.0);
    limiter.fadeInRemaining = 0;
    juce::AudioBuffer<float> buffer(1, 1);
    // The knee alone would ask for about 1.08 / 1000 = 0.00108. The floor of 0.01 wins, so the
    // output is 10.
    buffer.setSample(0, 0, 1000.0f);
    limiter.process(buffer);
    EXPECT_EQ(limiter.limiterGain, 0.01f);
    EXPECT_FLOAT_EQ(buffer.getSample(0, 0), 10.0f);
}

TEST(OutputLimiter, FadeInWeightsRiseAlongASmoothstep)
{
    struct Case
    {
        int sample;
        float weight;
    };
    // The second argument of fadeInWeight counts the samples left. With t = sample / 441 the
    // weight is t * t * (3 - 2 * t): sample 220 gives t = 0.49887 and a weight of 0.49830.
    const Case cases[] = {{0, 0.0f}, {220, 0.49830f}, {440, 0.99998f}};
    for (const auto& c : cases)
        EXPECT_NEAR(OutputLimiter::fadeInWeight(441, 441 - c.sample), c.weight, 1e-5f);
}

TEST(OutputLimiter, TheProcessorFadesInAfterEveryPreparation)
{
    // Wet 0 % and a quiet input: the engine passes the input, the limiter idles, and the
    // output is the input times the fade-in weights, across two blocks.
    QuelloraProcessor processor;
    ProcessorInternals::rawValue(processor, wetDryMix).store(0.0f);
    juce::MidiBuffer midi;
    // In the second round the knob is already at 0 %, yet the same prediction holds: preparing
    // restarts both the wet glide and the fade.
    for (int round = 0; round < 2; ++round)
    {
        processor.prepareToPlay(44100.0, 512);
        // Wet glides sample by sample from its default to 0 %, the dry share with it; the wet
        // path itself is still silent behind the pre-delay.
        LinearSmoother wet;
        initialiseSmoother(wet, 44100.0, 0.01, defaultFraction(wetDryMix));
        wet.setTargetValue(0.0f);
        for (int block = 0; block < 2; ++block)
        {
            juce::AudioBuffer<float> buffer(2, 512);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.5f, 512);
            processor.processBlock(buffer, midi);
            for (int i = 0; i < 512; ++i)
            {
                const int sample = block * 512 + i;
                // One smoother step per frame serves both channels; stepping inside the channel
                // loop would run the glide at double speed.
                const float dry = (1.0f - wet.getNextValue()) * 0.5f;
                const float weight = sample < 441 ? OutputLimiter::fadeInWeight(441, 441 - sample) : 1.0f;
                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ(buffer.getSample(c, i), dry * weight) << sample;
            }
        }
        EXPECT_EQ(ProcessorInternals::outputLimiter(processor).fadeInRemaining, 0);
    }
}
