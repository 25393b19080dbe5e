/*
 * Feeds analyseChromatic small synthetic pictures whose statistics can be worked out by hand, and
 * checks the features and the reverb-like settings derived from them. Flat colours pin down
 * brightness, warmth and the histogram bins, while black and white mixtures pin down entropy,
 * contrast and skew. The last test compares two ways of reading the same pixels. The tests share
 * no state.
 */
#include "support/RecordChecks.h"
#include "analysis/AnalysisModes.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace quellora
{
namespace
{

using namespace testing;

TEST(Chromatic, FlatGreyHasOneToneAndNoContrast)
{
    const auto record = analyseChromatic(makeFlatPicture(64, 48, juce::Colour(0xff646464)), {});
    const float b = record.features[0];
    // Grey 0x64 is 100, so brightness is about 0.392; the tolerance is one step of 255 and a
    // little more. The later expectations use the measured b, so this rounding does not count
    // twice.
    EXPECT_NEAR(b, 100.0f / 255.0f, 1.01f / 255.0f);
    const LineArray expected{b, 1.0f - b, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 1.0f};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(record.features[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(record.diffusion, 0.2f);
    EXPECT_FLOAT_EQ(record.modDepth, 0.03f);
    EXPECT_FLOAT_EQ(record.modRate, 0.03f);
    EXPECT_FLOAT_EQ(record.stereoWidth, 0.4f);
    EXPECT_FLOAT_EQ(record.lfDamping, 0.25f);
    EXPECT_FLOAT_EQ(record.overlayScale, 0.0f);
    // With b near 0.392 this is 0.25 + 0.3 * 0.608, about 0.432.
    EXPECT_FLOAT_EQ(record.hfDamping, 0.4f - 0.15f + 0.3f * (1.0f - b));
    EXPECT_FLOAT_EQ(record.overlayCentre, 0.7f * b + 0.2f);
    for (size_t q = 0; q < 8; ++q)
        EXPECT_FLOAT_EQ(record.lineDecayScale[q], q == 3 ? 5.5f : 0.7f) << q; // grey 100 lies in bins 96..127
}

TEST(Chromatic, WhiteFallsInTheLastBin)
{
    // Value 255 has to land in bin 7, since bins of 32 values end at 255.
    const auto record = analyseChromatic(makeFlatPicture(10, 10, juce::Colours::white), {});
    EXPECT_FLOAT_EQ(record.features[0], 1.0f);
    EXPECT_FLOAT_EQ(record.lineDecayScale[7], 5.5f);
    EXPECT_FLOAT_EQ(record.lineDecayScale[6], 0.7f);
}

TEST(Chromatic, WarmthFollowsTheRedBlueBalance)
{
    struct Case
    {
        juce::Colour colour;
        float warmth, lfDamping;
    };
    // The damping falls as warmth rises: 0.35 - 0.2 * warmth gives 0.15, 0.35 and 0.25.
    const Case cases[] = {{juce::Colour(0xffff0000), 1.0f, 0.15f},
                          {juce::Colour(0xff0000ff), 0.0f, 0.35f},
                          {juce::Colour(0xff00ff00), 0.5f, 0.25f}};
    for (const auto& c : cases)
    {
        const auto record = analyseChromatic(makeFlatPicture(20, 20, c.colour), {});
        EXPECT_FLOAT_EQ(record.features[5], c.warmth);
        EXPECT_FLOAT_EQ(record.lfDamping, c.lfDamping);
    }
}

TEST(Chromatic, HalfBlackHalfWhite)
{
    const auto record = analyseChromatic(makeStepEdge(64, 64), {});
    EXPECT_FLOAT_EQ(record.features[0], 0.5f);              // mean 127.5 of 255
    EXPECT_FLOAT_EQ(record.features[2], 0.125f);            // one bit of entropy
    EXPECT_NEAR(record.features[4], 127.5f / 128.0f, 1e-6); // contrast
    EXPECT_FLOAT_EQ(record.features[6], 0.5f);              // symmetric: no skew
    EXPECT_FLOAT_EQ(record.overlayScale, record.features[4]);
    // Half the pixels in a bin add half of the 4.8 that a full bin adds to reach 5.5.
    EXPECT_FLOAT_EQ(record.lineDecayScale[0], 0.7f + 2.4f);
    EXPECT_FLOAT_EQ(record.lineDecayScale[7], 0.7f + 2.4f);
    EXPECT_FLOAT_EQ(record.lineDecayScale[3], 0.7f);
}

TEST(Chromatic, SkewSignFollowsTheLongTail)
{
    // Mostly dark with a few bright pixels: the tail is bright, so the skew is positive.
    auto picture = makeFlatPicture(10, 10, juce::Colours::black);
    // Ten white pixels of a hundred put the mean at 25.5, far below the bright tail.
    picture.clear({0, 0, 10, 1}, juce::Colours::white);
    const auto record = analyseChromatic(picture, {});
    EXPECT_GT(record.features[6], 0.5f);
}

TEST(Chromatic, FastOpaquePathMatchesPixelByPixelReading)
{
    // Opaque ARGB rows take the vectorised path; RGB pictures are read pixel by pixel.
    const auto argb = makeColourfulGradient(1333, 211);
    const auto rgb = argb.convertedToFormat(juce::Image::RGB);
    EXPECT_TRUE(sameBits(analyseChromatic(argb, {}), analyseChromatic(rgb, {})));
}

} // namespace
} // namespace quellora
