#include "support/RecordChecks.h"
#include "analysis/AnalysisModes.h"
#include "analysis/TexturalBands.h"
#include "support/ReferenceRescale.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace quellora
{
namespace
{

using namespace testing;

TEST(Textural, BandsHoldTheirCoefficients)
{
    struct Case
    {
        int band;
        std::vector<int> sums; // the values of u + v in the band
        int coefficients;
    };
    const Case cases[] = {{0, {1}, 2},     {1, {2, 3}, 7},   {2, {4, 5}, 11},  {3, {6, 7}, 15},
                          {4, {8, 9}, 13}, {5, {10, 11}, 9}, {6, {12, 13}, 5}, {7, {14}, 1}};
    int total = 0;
    for (const auto& c : cases)
    {
        int count = 0;
        for (int u = 0; u < 8; ++u)
            for (int v = 0; v < 8; ++v)
                if ((u != 0 || v != 0) && texturalBand(u, v) == c.band)
                {
                    ++count;
                    EXPECT_NE(std::find(c.sums.begin(), c.sums.end(), u + v), c.sums.end()) << u << "," << v;
                }
        EXPECT_EQ(count, c.coefficients) << "band " << c.band;
        total += count;
    }
    EXPECT_EQ(total, 63);
    EXPECT_EQ(texturalBand(0, 1), 0);
    EXPECT_EQ(texturalBand(1, 0), 0);
    EXPECT_EQ(texturalBand(7, 7), 7);
}

TEST(Textural, TooSmallPictureGivesTheDefaultRecord)
{
    EXPECT_TRUE(isDefaultRecord(
        analyseTextural(makeCheckerboard(7, 7, 1, juce::Colours::black, juce::Colours::white), {})));
    EXPECT_TRUE(isDefaultRecord(analyseTextural(makeFlatPicture(7, 100, juce::Colours::grey), {})));
    EXPECT_TRUE(isDefaultRecord(analyseTextural(juce::Image(), {})));
    EXPECT_FALSE(isDefaultRecord(
        analyseTextural(makeCheckerboard(8, 8, 1, juce::Colours::black, juce::Colours::white), {})));
}

TEST(Textural, FlatPictureHasNoVariation)
{
    for (const auto size : {8, 256, 333})
    {
        const auto record = analyseTextural(makeFlatPicture(size, size, juce::Colour(0xff5a7f9e)), {});
        EXPECT_NEAR(record.features[2], 0.0f, 1e-6f) << size;
        EXPECT_FLOAT_EQ(record.modDepth, 0.03f);
        EXPECT_FLOAT_EQ(record.stereoWidth, 0.4f);
    }
}

TEST(Textural, BlockAlignedVerticalStripesAreAllHorizontalDetail)
{
    const auto record = analyseTextural(makeStripes(256, 256, 4, StripeDirection::vertical), {});
    EXPECT_GT(record.features[4], 0.999f);        // Hd / T3
    EXPECT_LT(record.features[5], 0.001f);        // Vd / T3
    EXPECT_LT(record.features[6], 0.001f);        // Dd / T3
    EXPECT_NEAR(record.features[2], 0.0f, 1e-5f); // every block is the same: no variation
}

TEST(Textural, FineCheckerboardIsHighFrequency)
{
    const auto fine =
        analyseTextural(makeCheckerboard(256, 256, 1, juce::Colours::black, juce::Colours::white), {});
    const auto coarse =
        analyseTextural(makeCheckerboard(256, 256, 4, juce::Colours::black, juce::Colours::white), {});
    EXPECT_GT(fine.features[1], 0.95f); // high share: mostly at (7, 7) and its odd neighbours
    EXPECT_LT(fine.features[0], 0.02f);
    EXPECT_NEAR(fine.lineDecayScale[7], 1.3f, 1e-5f); // band 7 holds the peak
    EXPECT_GT(fine.diffusion, coarse.diffusion);
    for (const float scale : fine.lineDecayScale)
    {
        EXPECT_GE(scale, 0.7f);
        EXPECT_LE(scale, 1.3f);
    }
}

// A picture smaller than the grid is enlarged smoothly, not into blocks of equal pixels.
TEST(Textural, SmallGradientIsAnalysedAsItsSmoothEnlargement)
{
    const auto small = makeColourfulGradient(16, 16);
    const auto record = analyseTextural(small, {});
    EXPECT_TRUE(sameBits(record, analyseTextural(referenceRescale(small, 256, 256), {})));
    EXPECT_GT(record.features[0], 0.8f);   // the gradient's low frequencies inside every block
    EXPECT_GT(record.features[2], 0.0f);   // and they vary from block to block
    EXPECT_GT(record.overlayCentre, 0.7f); // blocks gave the flat record's 0.55
}

} // namespace
} // namespace quellora
