/*
 * Tests how the processor turns knob values and an image analysis result into EngineSettings, and
 * how its audio callback copes with unusual blocks. The blend tests write activeResult and the
 * cached parameter values directly, then call fillEngineSettings, so no audio has to run.
 * Influence moves each setting from the knob towards the picture, with a cap on how far damping
 * may rise. An invalid result or a busy resultLock leaves the knob values in place.
 */
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quellora;

namespace
{

// Scalars are fractions here while most knobs are percentages, so 0.8 becomes 80; modRate is
// scaled by 10 instead, and 0.3 becomes 3. The values differ from the knob defaults, so a setting
// taken from the wrong side shows up.
ImageAnalysisResult pictureResult(bool hasLineData)
{
    ImageAnalysisResult r;
    r.valid = true;
    r.hasLineData = hasLineData;
    r.diffusion = 0.8f;
    r.hfDamping = 0.9f;
    r.lfDamping = 0.05f;
    r.modDepth = 0.6f;
    r.modRate = 0.3f;
    r.stereoWidth = 0.25f;
    for (size_t k = 0; k < 8; ++k)
    {
        r.lineDecayScale[k] = 0.5f + 0.1f * (float)k;
        r.lineLengthMs[k] = 30.0f + 5.0f * (float)k;
    }
    for (size_t i = 0; i < 64; ++i)
        r.feedbackMatrix[i] = 0.01f * (float)i;
    return r;
}

struct Knobs
{
    float influence = 0.0f, hf = 10.0f, lf = 20.0f, diffusion = 50.0f, modDepth = 20.0f, modRate = 0.5f,
          width = 100.0f;
};

// Stores the result and the knobs in the processor, then reads back one block's settings. It
// writes activeResult without taking resultLock, which lets a test call it while holding that lock
// itself.
EngineSettings fill(QuelloraProcessor& processor, const ImageAnalysisResult& result, const Knobs& knobs)
{
    processor.activeResult = result;
    processor.cachedValue[imageInfluence]->store(knobs.influence);
    processor.cachedValue[hfDamping]->store(knobs.hf);
    processor.cachedValue[lfDamping]->store(knobs.lf);
    processor.cachedValue[diffusion]->store(knobs.diffusion);
    processor.cachedValue[modDepth]->store(knobs.modDepth);
    processor.cachedValue[modRate]->store(knobs.modRate);
    processor.cachedValue[stereoWidth]->store(knobs.width);
    EngineSettings s;
    processor.fillEngineSettings(s);
    return s;
}

// Comparisons are exact: an inactive blend has to hand on the knob values unchanged, not recompute
// them with a rounding error. Line lengths fall back to basePrimes, and the decay scales and
// matrix to the defaults of EngineSettings.
void expectUnblended(const EngineSettings& s, const Knobs& knobs)
{
    EXPECT_EQ(s.hfDamping, knobs.hf);
    EXPECT_EQ(s.lfDamping, knobs.lf);
    EXPECT_EQ(s.diffusion, knobs.diffusion);
    EXPECT_EQ(s.modDepth, knobs.modDepth);
    EXPECT_EQ(s.modRate, knobs.modRate);
    EXPECT_EQ(s.stereoWidth, knobs.width);
    EXPECT_FALSE(s.hasLineData);
    EXPECT_EQ(s.lineLengthMs, basePrimes);
    EXPECT_EQ(s.lineDecayScale, EngineSettings{}.lineDecayScale);
    EXPECT_EQ(s.feedbackMatrix, EngineSettings{}.feedbackMatrix);
}

} // namespace

TEST(SettingsBlend, InfluenceZeroOrAnInvalidResultChangesNothing)
{
    QuelloraProcessor processor;
    auto invalid = pictureResult(true);
    invalid.valid = false;
    Knobs none, full;
    full.influence = 100.0f;
    expectUnblended(fill(processor, pictureResult(true), none), none);
    expectUnblended(fill(processor, invalid, full), full);
}

TEST(SettingsBlend, FullInfluenceTakesThePictureWithinTheDampingCaps)
{
    QuelloraProcessor processor;
    Knobs knobs;
    knobs.influence = 100.0f;
    const auto r = pictureResult(true);
    const auto s = fill(processor, r, knobs);
    EXPECT_EQ(s.diffusion, 100.0f * r.diffusion);
    EXPECT_EQ(s.modRate, 10.0f * r.modRate);
    EXPECT_EQ(s.hfDamping, 25.0f);      // 90 asked, capped at the knob's 10 + 15
    EXPECT_FLOAT_EQ(s.lfDamping, 5.0f); // lowered freely
    EXPECT_TRUE(s.hasLineData);
    EXPECT_EQ(s.lineLengthMs, r.lineLengthMs);
    EXPECT_EQ(s.lineDecayScale, r.lineDecayScale);
    EXPECT_EQ(s.feedbackMatrix, r.feedbackMatrix); // copied, blended later by the engine

    // The cap works upwards only: 5 lies below the knob's 10, so it passes unchanged.
    auto lowHf = r;
    lowHf.hfDamping = 0.05f;
    EXPECT_FLOAT_EQ(fill(processor, lowHf, knobs).hfDamping, 5.0f);
}

TEST(SettingsBlend, HalfInfluenceBlendsLinearly)
{
    QuelloraProcessor processor;
    Knobs knobs;
    knobs.influence = 50.0f;
    const auto r = pictureResult(true);
    const auto s = fill(processor, r, knobs);
    // 0.5 * 80 + 0.5 * 50 = 65. Line lengths blend from basePrimes in the same way, 30 ms and 23
    // ms giving 26.5 ms.
    EXPECT_FLOAT_EQ(s.diffusion, 0.5f * 80.0f + 0.5f * 50.0f);
    EXPECT_FLOAT_EQ(s.stereoWidth, 0.5f * 25.0f + 0.5f * 100.0f);
    EXPECT_FLOAT_EQ(s.lineLengthMs[0], 0.5f * 30.0f + 0.5f * 23.0f);
    // The picture's 0.5 meets a neutral scale of 1.0 halfway.
    EXPECT_FLOAT_EQ(s.lineDecayScale[0], 0.75f);
}

TEST(SettingsBlend, AResultWithoutLineDataBlendsOnlyTheScalars)
{
    QuelloraProcessor processor;
    Knobs knobs;
    knobs.influence = 100.0f;
    const auto r = pictureResult(false);
    const auto s = fill(processor, r, knobs);
    EXPECT_EQ(s.diffusion, 80.0f);
    // Decay scales follow the picture even without line data; only the lengths and the matrix
    // depend on hasLineData.
    EXPECT_EQ(s.lineDecayScale, r.lineDecayScale);
    EXPECT_FALSE(s.hasLineData);
    EXPECT_EQ(s.lineLengthMs, basePrimes);
    EXPECT_EQ(s.feedbackMatrix, EngineSettings{}.feedbackMatrix);
}

TEST(SettingsBlend, ABusyResultLockCostsOneBlockOfInfluence)
{
    QuelloraProcessor processor;
    Knobs knobs;
    knobs.influence = 100.0f;
    // The test thread plays both sides: it holds the lock while fillEngineSettings runs on the
    // same thread. A blocking enter there would hang the test. The lock is not re-entrant, so a
    // tryEnter that succeeded before the exit below would mean that fillEngineSettings had
    // released a lock it never took.
    processor.resultLock.enter();
    const auto s = fill(processor, pictureResult(true), knobs);
    // Neither waited for nor released: the message thread still holds it.
    EXPECT_FALSE(processor.resultLock.tryEnter());
    processor.resultLock.exit();
    expectUnblended(s, knobs);
    // Succeeds only if fillEngineSettings left no hold of its own behind; the exit after it
    // balances this entry.
    EXPECT_TRUE(processor.resultLock.tryEnter());
    processor.resultLock.exit();
}

TEST(SettingsBlend, HarmonicLockCountsAsOnFromOneHalf)
{
    QuelloraProcessor processor;
    struct Case
    {
        float value;
        bool on;
    };
    for (const auto& c : {Case{0.0f, false}, Case{0.49f, false}, Case{0.5f, true}, Case{1.0f, true}})
    {
        processor.cachedValue[shimmerHarmonicLock]->store(c.value);
        EngineSettings s;
        processor.fillEngineSettings(s);
        EXPECT_EQ(s.shimmerHarmonicLock, c.on) << c.value;
    }
}

TEST(SettingsBlend, AnEmptyBlockPassesThroughTheProcessorUntouched)
{
    QuelloraProcessor processor;
    processor.prepareToPlay(44100.0, 256);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty(2, 0);
    processor.processBlock(empty, midi);
    EXPECT_EQ(processor.outputLimiter.fadeInRemaining, 441); // neither engine nor limiter ran
}

TEST(ProcessorCallback, SurvivesLongBlocksAndNonFiniteInput)
{
    // A host that breaks its promise on the block size and feeds garbage still gets a
    // finite, limited output, and the tail recovers.
    QuelloraProcessor processor;
    processor.cachedValue[shimmerAmount]->store(100.0f);
    processor.prepareToPlay(48000.0, 128);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer(2, 1000);
    // Each block is 1000 samples against the 128 prepared for, with NaN at 0, 97, 194 and so on.
    // Repeating it matters: a NaN that got into a feedback path would stay there and spoil later
    // blocks.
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
                // 1.08 is the level the limiter's knee gives for very large peaks. It bounds the
                // output as long as the gain stays above its 0.01 floor.
                ASSERT_LE(std::abs(buffer.getSample(c, i)), 1.08f);
            }
    }
}
