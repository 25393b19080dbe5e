/*
 * Checks the colour analysis one stage at a time, then as a whole. sampleLabColours thins a
 * picture to Lab samples, clusterColours turns those into centres if there are enough of them, and
 * clusterWeights shares the same samples out among the centres. analyseSpectral goes from picture
 * to record, and falls back to the default record when too few samples are left. An empty {} as
 * the last argument means that no exit request is watched.
 */
#include "ExitRequested.h"
#include "support/RecordChecks.h"
#include "analysis/AnalysisModes.h"
#include "analysis/Spectral.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <random>

namespace quellora
{
namespace
{

using namespace testing;

TEST(Spectral, MersenneTwisterCheckValueAndUniformNumber)
{
    // 5489 is the default seed of std::mt19937. The standard fixes the generator's output, so
    // 3499211612 holds on every platform, and 3499211612 / 2^32 is about 0.8147.
    std::mt19937 random(5489);
    const auto first = random();
    EXPECT_EQ(first, 3499211612u);
    EXPECT_NEAR(uniformFromOutput(first), 0.8147, 0.0001);
    EXPECT_EQ(uniformFromOutput(0xffffffffu), 1.0f); // rounds up to exactly one in single precision
    EXPECT_EQ(uniformFromOutput(0), 0.0f);
}

TEST(Spectral, SaturatedRedIsWarm)
{
    const auto lab = labFromRgb(255, 0, 0);
    EXPECT_NEAR(lab.l, 53.24f, 0.05f);
    EXPECT_NEAR(lab.a, 80.09f, 0.05f);
    EXPECT_NEAR(lab.b, 67.20f, 0.05f);

    const auto record = analyseSpectral(makeFlatPicture(100, 80, juce::Colours::red), {});
    EXPECT_FLOAT_EQ(record.features[0], 1.0f); // g
    EXPECT_FLOAT_EQ(record.features[2], 1.0f); // V
    EXPECT_FLOAT_EQ(record.lfDamping, 0.05f);
    EXPECT_FLOAT_EQ(record.stereoWidth, 0.8f);
    // Hue position about 0.61, carried by the one cluster of weight 1 (clamped to 1 in the feature).
    const float hue =
        (std::atan2(lab.b, lab.a) + juce::MathConstants<float>::pi) / juce::MathConstants<float>::twoPi;
    // atan2(67.20, 80.09) is about 0.698, so the position is (0.698 + 3.142) / 6.283, or about
    // 0.611.
    EXPECT_NEAR(hue, 0.61f, 0.005f);
    EXPECT_FLOAT_EQ(record.features[6], 1.0f);
}

TEST(Spectral, FlatGreyIsOneNeutralCluster)
{
    const auto record = analyseSpectral(makeFlatPicture(120, 90, juce::Colour(0xff808080)), {});
    EXPECT_FLOAT_EQ(record.features[0], 0.0f); // g
    EXPECT_FLOAT_EQ(record.features[1], 0.0f); // l
    EXPECT_NEAR(record.features[2], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(record.overlayScale, 0.8f);
    EXPECT_FLOAT_EQ(record.lfDamping, 0.4f);
    EXPECT_FLOAT_EQ(record.hfDamping, 0.5f);
    // Computed from features[2] rather than compared with 0.25, because that feature is only near
    // zero and EXPECT_FLOAT_EQ would notice the remainder.
    EXPECT_FLOAT_EQ(record.diffusion, 0.25f + 0.2f * record.features[2]);
    EXPECT_NEAR(record.stereoWidth, 0.3f, 1e-4f);
    EXPECT_NEAR(record.modDepth, 0.03f, 1e-4f);
    EXPECT_NEAR(record.modRate, 0.03f, 1e-4f);
    for (size_t q = 0; q < 8; ++q)
        EXPECT_NEAR(record.lineDecayScale[q], q % 6 == 0 ? 2.5f : 0.7f, 1e-4f) << q;
}

TEST(Spectral, SampleCountFollowsTheStride)
{
    struct Case
    {
        int width, height;
        size_t samples;
    };
    // stride = max(1, trunc(sqrt(w h / 4000))); count = ceil(w / stride) x ceil(h / stride).
    const Case cases[] = {{2, 2, 4},         {100, 80, 8000},   {640, 480, 80 * 60},
                          {1, 10000, 10000}, {10000, 1, 10000}, {1000, 1000, 67 * 67}};
    // For 640 x 480, sqrt(307200 / 4000) is 8.76, so the stride is 8 and the grid 80 x 60. For
    // 1000 x 1000 it is 15.8, so the stride is 15 and each side takes ceil(1000 / 15) = 67
    // samples.
    for (const auto& c : cases)
        EXPECT_EQ(sampleLabColours(makeFlatPicture(c.width, c.height, juce::Colours::grey), {}).size(),
                  c.samples)
            << c.width << "x" << c.height;
}

TEST(Spectral, TooFewSamplesGiveTheDefaultRecord)
{
    EXPECT_TRUE(isDefaultRecord(
        analyseSpectral(makeCheckerboard(2, 2, 1, juce::Colours::red, juce::Colours::blue), {})));
    const std::vector<LabColour> five(5);
    EXPECT_FALSE(clusterColours(five, {}).has_value());
}

TEST(Spectral, EquidistantSamplesGoToTheLowerIndex)
{
    // Both samples lie exactly 10 away from centres 2 and 4, and the remaining centres are moved
    // far off so that they cannot win. The tie has to fall to index 2 with the full weight.
    ColourCentres centres{};
    centres[2] = {50.0f, 10.0f, 0.0f};
    centres[4] = {50.0f, -10.0f, 0.0f};
    for (size_t i : {0u, 1u, 3u, 5u})
        centres[i] = {1000.0f, 1000.0f, 1000.0f};
    const std::vector<LabColour> samples{{50.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}};
    const auto weights = clusterWeights(samples, centres);
    EXPECT_FLOAT_EQ(weights[2], 1.0f);
    EXPECT_FLOAT_EQ(weights[4], 0.0f);
}

TEST(Spectral, FindsTheColoursOfATwoColourPicture)
{
    const auto picture = makeTwoColours(200, 100, juce::Colours::red, juce::Colours::blue);
    const auto samples = sampleLabColours(picture, {});
    const auto centres = clusterColours(samples, {});
    // Has to stop the test on failure, since the centres are dereferenced next.
    ASSERT_TRUE(centres.has_value());
    const auto weights = clusterWeights(samples, *centres);
    float sum = 0.0f;
    for (const float w : weights)
        sum += w;
    EXPECT_FLOAT_EQ(sum, 1.0f);
    const auto record = analyseSpectral(picture, {});
    EXPECT_NEAR(record.features[0], 0.5f, 0.02f); // warm share: the red half
    EXPECT_NEAR(record.features[1], 0.5f, 0.02f); // cool share: the blue half
}

// The record itself is checked for every mode in ExitRequestTest.cpp.
TEST(Spectral, ExitRequestStopsTheSamplingAndTheClustering)
{
    const ExitRequested thread;
    const auto picture = makeColourfulGradient(200, 150);
    EXPECT_TRUE(sampleLabColours(picture, ExitCheck(thread)).empty());
    // The sampling runs without an exit request here, so the clustering gets plenty of samples and
    // a missing result can come only from the request.
    EXPECT_FALSE(clusterColours(sampleLabColours(picture, {}), ExitCheck(thread)).has_value());
}

} // namespace
} // namespace quellora
