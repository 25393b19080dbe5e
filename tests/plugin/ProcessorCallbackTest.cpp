// The processor's block callback: how it builds the engine's settings and what it does with
// blocks a host should not send.
#include "plugin/PluginProcessor.h"
#include "plugin/ProcessorInternals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quellora;

TEST(ProcessorSettings, ABusyResultLockCostsOneBlockOfInfluence)
{
    QuelloraProcessor processor;
    ImageAnalysisResult picture;
    picture.valid = true;
    picture.diffusion = 0.9f;
    processor.adoptResult(picture);
    ProcessorInternals::rawValue(processor, imageInfluence).store(100.0f);
    ProcessorInternals::rawValue(processor, diffusion).store(50.0f);
    EngineSettings steered;
    processor.fillEngineSettings(steered);
    EXPECT_FLOAT_EQ(steered.diffusion, 90.0f);

    ProcessorInternals::resultLock(processor).enter();
    EngineSettings s;
    processor.fillEngineSettings(s);
    // Neither waited for nor released: the message thread still holds it.
    EXPECT_FALSE(ProcessorInternals::resultLock(processor).tryEnter());
    ProcessorInternals::resultLock(processor).exit();
    EXPECT_EQ(s.diffusion, 50.0f);
    EXPECT_TRUE(ProcessorInternals::resultLock(processor).tryEnter());
    ProcessorInternals::resultLock(processor).exit();
}

TEST(ProcessorSettings, HarmonicLockCountsAsOnFromOneHalf)
{
    QuelloraProcessor processor;
    struct Case
    {
        float value;
        bool on;
    };
    for (const auto& c : {Case{0.0f, false}, Case{0.49f, false}, Case{0.5f, true}, Case{1.0f, true}})
    {
        ProcessorInternals::rawValue(processor, shimmerHarmonicLock).store(c.value);
        EngineSettings s;
        processor.fillEngineSettings(s);
        EXPECT_EQ(s.shimmerHarmonicLock, c.on) << c.value;
    }
}

TEST(ProcessorSettings, AnEmptyBlockPassesThroughTheProcessorUntouched)
{
    QuelloraProcessor processor;
    processor.prepareToPlay(44100.0, 256);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty(2, 0);
    processor.processBlock(empty, midi);
    EXPECT_EQ(ProcessorInternals::outputLimiter(processor).fadeInRemaining,
              441); // neither engine nor limiter ran
}

TEST(ProcessorCallback, SurvivesLongBlocksAndNonFiniteInput)
{
    // A host that breaks its promise on the block size and feeds garbage still gets a
    // finite, limited output, and the tail recovers.
    QuelloraProcessor processor;
    ProcessorInternals::rawValue(processor, shimmerAmount).store(100.0f);
    processor.prepareToPlay(48000.0, 128);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer(2, 1000);
    for (int block = 0; block < 20; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample(c, i, (i % 97 == 0) ? std::numeric_limits<float>::quiet_NaN() : 0.3f);
        processor.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                ASSERT_TRUE(std::isfinite(buffer.getSample(c, i)));
                ASSERT_LE(std::abs(buffer.getSample(c, i)), 1.08f);
            }
    }
}
