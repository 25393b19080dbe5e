#include "support/RecordChecks.h"
#include "analysis/AnalysisModes.h"
#include "support/ReferenceRescale.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace quellora
{
namespace
{

using namespace testing;

TEST(Structural, FlatPictureHasNoEdgesAtAnySize)
{
    struct Case
    {
        int width, height;
    };
    const Case cases[] = {{256, 256}, {300, 200}, {1, 1}, {7, 7}, {1000, 3}, {3, 1000}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + "x" + juce::String(c.height));
        const auto record =
            analyseStructural(makeFlatPicture(c.width, c.height, juce::Colour(0xff7a5c33)), {});
        const LineArray features{0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
        EXPECT_EQ(record.features, features);
        EXPECT_FLOAT_EQ(record.overlayScale, 0.0f);
        EXPECT_FLOAT_EQ(record.diffusion, 0.55f);
        EXPECT_FLOAT_EQ(record.overlayCentre, 0.9f);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ(record.lineDecayScale[i], i < 4 ? 1.0f : 1.2f) << i;
        EXPECT_FLOAT_EQ(record.hfDamping, 0.4f);
        EXPECT_FLOAT_EQ(record.lfDamping, 0.3f);
        EXPECT_FLOAT_EQ(record.modDepth, 0.03f);
        EXPECT_FLOAT_EQ(record.stereoWidth, 0.55f);
        EXPECT_FLOAT_EQ(record.modRate, 0.03f);
    }
}

TEST(Structural, StepEdgeHasMagnitudeFourBesideTheStep)
{
    const auto record = analyseStructural(makeStepEdge(256, 256), {});
    EXPECT_NEAR(record.features[0], 2.0 * 256.0 * 4.0 / (65536.0 * std::sqrt(8.0)), 1e-7); // d about 0.011
    EXPECT_FLOAT_EQ(record.features[2], 0.0f); // v: no vertical gradient
    EXPECT_FLOAT_EQ(record.features[4], 0.5f); // columns 127 and 128: half of each lies in the centre rows
}

TEST(Structural, StripeOrientationDecidesTheLongerHalf)
{
    const auto horizontal = analyseStructural(makeStripes(256, 256, 16, StripeDirection::horizontal), {});
    const auto vertical = analyseStructural(makeStripes(256, 256, 16, StripeDirection::vertical), {});
    EXPECT_GT(horizontal.features[2], 0.99f);
    EXPECT_LT(vertical.features[2], 0.01f);
    EXPECT_GT(horizontal.lineDecayScale[4], horizontal.lineDecayScale[0]);
    EXPECT_LT(vertical.lineDecayScale[4], vertical.lineDecayScale[0]);
}

TEST(Structural, EdgesInOneQuadrantAreFullyAsymmetric)
{
    auto picture = makeFlatPicture(256, 256, juce::Colours::black);
    picture.clear({16, 16, 96, 96}, juce::Colours::white); // edges at 15..16 and 111..112: top-left only
    const auto record = analyseStructural(picture, {});
    EXPECT_FLOAT_EQ(record.features[6], 1.0f); // Q0 + Q3
    EXPECT_FLOAT_EQ(record.features[7], 0.0f); // Q1 + Q2
    // a = 4 sqrt(0.75^2 + 3 x 0.25^2), clamped to 1.
    EXPECT_FLOAT_EQ(record.stereoWidth, 0.5f * record.features[2] + 0.3f + 0.2f);
    EXPECT_FLOAT_EQ(record.lineDecayScale[0], 0.2f + 0.6f * (1.0f - record.features[2]) + 0.7f);
}

// A picture smaller than the grid is enlarged smoothly, not into blocks of equal pixels.
TEST(Structural, SmallGradientIsAnalysedAsItsSmoothEnlargement)
{
    const auto small = makeColourfulGradient(16, 16);
    const auto record = analyseStructural(small, {});
    EXPECT_TRUE(sameBits(record, analyseStructural(referenceRescale(small, 256, 256), {})));
    // Steps between blocks stand out as edges; the smooth ramp spreads its gradient evenly.
    EXPECT_LT(record.features[0], analyseStructural(enlargedIntoBlocks(small, 16), {}).features[0]);
}

} // namespace
} // namespace quellora
