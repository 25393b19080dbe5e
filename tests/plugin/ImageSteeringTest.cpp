/*
 * Checks how steer() mixes a picture's analysis into the engine settings according to the
 * influence knob. Each test lays knob values into fresh settings, steers them with a result made
 * to pull away from those values, and compares the outcome with the knobs, the result or a blend
 * of both. The line lengths, line decays and feedback matrix start at their defaults, since no
 * knob sets them here.
 */
#include "plugin/ImageSteering.h"
#include "support/PullingResult.h"

#include <gtest/gtest.h>

using namespace quellora;
using quellora::testing::pullingResult;

namespace
{

// Influence is in percent, 0 to 100. The other values are the knobs' own settings, from which the
// picture pulls.
struct Knobs
{
    float influence = 0.0f, hf = 10.0f, lf = 20.0f, diffusion = 50.0f, modDepth = 20.0f, modRate = 0.5f,
          width = 100.0f;
};

EngineSettings fill(const ImageAnalysisResult& result, const Knobs& knobs)
{
    EngineSettings s;
    s.hfDamping = knobs.hf;
    s.lfDamping = knobs.lf;
    s.diffusion = knobs.diffusion;
    s.modDepth = knobs.modDepth;
    s.modRate = knobs.modRate;
    s.stereoWidth = knobs.width;
    return steer(s, result, knobs.influence);
}

// Exact comparisons on purpose: a blend by zero that still went through arithmetic could shift a
// value slightly, and this would show it.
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
    EXPECT_EQ(s.matrixBlend, 0.0f);
}

} // namespace

TEST(ImageSteering, InfluenceZeroOrAnInvalidResultChangesNothing)
{
    auto invalid = pullingResult(true);
    // Only the flag differs from a usable result, and the influence is full, so nothing but the
    // flag can hold the steering back.
    invalid.valid = false;
    Knobs none, full;
    full.influence = 100.0f;
    expectUnblended(fill(pullingResult(true), none), none);
    expectUnblended(fill(invalid, full), full);
}

TEST(ImageSteering, FullInfluenceTakesThePictureWithinTheDampingCaps)
{
    Knobs knobs;
    knobs.influence = 100.0f;
    const auto r = pullingResult(true);
    const auto s = fill(r, knobs);
    EXPECT_EQ(s.diffusion, 100.0f * r.diffusion);
    EXPECT_EQ(s.modRate, 10.0f * r.modRate);
    EXPECT_EQ(s.hfDamping, 25.0f);      // 90 asked, capped at the knob's 10 + 15
    EXPECT_FLOAT_EQ(s.lfDamping, 5.0f); // lowered freely
    EXPECT_TRUE(s.hasLineData);
    EXPECT_EQ(s.lineLengthMs, r.lineLengthMs);
    EXPECT_EQ(s.lineDecayScale, r.lineDecayScale);
    EXPECT_EQ(s.feedbackMatrix, r.feedbackMatrix); // mixed by the engine at this share:
    EXPECT_FLOAT_EQ(s.matrixBlend, 0.65f);

    auto lowHf = r;
    // The cap limits only a rise: 0.05 asks for 5, which is below the knob's 10 and is taken as it
    // is.
    lowHf.hfDamping = 0.05f;
    EXPECT_FLOAT_EQ(fill(lowHf, knobs).hfDamping, 5.0f);
}

TEST(ImageSteering, HalfInfluenceBlendsLinearly)
{
    Knobs knobs;
    knobs.influence = 50.0f;
    const auto r = pullingResult(true);
    const auto s = fill(r, knobs);
    EXPECT_FLOAT_EQ(s.diffusion, 0.5f * 80.0f + 0.5f * 50.0f);
    EXPECT_FLOAT_EQ(s.stereoWidth, 0.5f * 25.0f + 0.5f * 100.0f);
    // Line lengths blend from the base value, not from zero: half of 30 and half of 23 give 26.5
    // ms.
    EXPECT_FLOAT_EQ(s.lineLengthMs[0], 0.5f * 30.0f + 0.5f * 23.0f);
    EXPECT_FLOAT_EQ(s.lineDecayScale[0], 0.75f);
    // The matrix share grows with the influence up to 0.65, so half of it gives 0.325.
    EXPECT_FLOAT_EQ(s.matrixBlend, 0.325f);
}

TEST(ImageSteering, AResultWithoutLineDataBlendsOnlyTheScalars)
{
    Knobs knobs;
    knobs.influence = 100.0f;
    const auto r = pullingResult(false);
    const auto s = fill(r, knobs);
    EXPECT_EQ(s.diffusion, 80.0f);
    // The decay scales follow the picture even without line data; only the lengths and the matrix
    // depend on it.
    EXPECT_EQ(s.lineDecayScale, r.lineDecayScale);
    EXPECT_FALSE(s.hasLineData);
    EXPECT_EQ(s.lineLengthMs, basePrimes);
    EXPECT_EQ(s.feedbackMatrix, EngineSettings{}.feedbackMatrix);
}
