/*
 * Checks how the eight delay line lengths, decay scales and feedback matrix are built, first one
 * step at a time on fixed tables, then through deriveLineData on whole pictures. The step
 * functions for spacing and decay change a LineArray in place, so each table test works on a copy.
 * The picture tests fill a fresh record and inspect its fields, and one rebuilds the lengths by
 * hand from the same steps in the same order.
 */
#include "support/RecordChecks.h"
#include "analysis/AnalysisModes.h"
#include "analysis/LineData.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace quellora
{
namespace
{

using namespace testing;

TEST(LineData, AvoidNotePeriodsTable)
{
    struct Case
    {
        float lengthMs, expected;
    };
    const Case cases[] = {
        {23.0f, 22.935f}, {12.0f, 10.474f}, {15.0f, 16.548f}, {100.0f, 100.576f}, {240.0f, 239.585f}};
    // The table is rounded to three decimals, so the tolerance sits just above half a unit in the
    // last place.
    for (const auto& c : cases)
        EXPECT_NEAR(avoidNotePeriods(c.lengthMs), c.expected, 0.0006f) << c.lengthMs;
}

TEST(LineData, SpacingRaisesTheLaterOfTwoCloseLines)
{
    struct Case
    {
        LineArray lengths, expected;
    };
    const Case cases[] = {
        // Two equal lengths: the lower line index keeps its length.
        {{50, 30, 60, 70, 80, 90, 100, 30}, {50, 30, 60, 70, 80, 90, 100, 33}},
        // A chain of close lengths is pushed up step by step; the shortest never moves.
        {{20, 21, 22, 23, 100, 110, 120, 130}, {20, 23, 26, 29, 100, 110, 120, 130}},
        // A raise is clamped to 15..200.
        {{10, 10, 40, 50, 60, 70, 199, 199}, {10, 15, 40, 50, 60, 70, 199, 200}},
    };
    // Each raise lands 3 ms above the neighbour below in length: 21 becomes 23, then 22 becomes 26
    // and 23 becomes 29. In the last case 10 + 3 is lifted to 15 and 199 + 3 is cut to 200, while
    // the unraised 10 stays under the floor.
    for (const auto& c : cases)
    {
        auto lengths = c.lengths;
        spaceLineLengths(lengths);
        EXPECT_EQ(lengths, c.expected);
    }
}

TEST(LineData, DecayScalesAreNormalisedAroundOne)
{
    struct Case
    {
        LineArray raw, expected;
    };
    const Case cases[] = {
        {{0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {{5.5f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f},
         {1.5f, 0.7f / 0.8f, 0.7f / 0.8f, 0.7f / 0.8f, 0.7f / 0.8f, 0.7f / 0.8f, 0.7f / 0.8f, 0.7f / 0.8f}},
        {{1.2f, 1.2f, 1.2f, 1.2f, 1.2f, 1.2f, 1.2f, 1.2f}, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    // The second row fits limiting to 0.5..1.5 both before and after dividing by the mean: 5.5
    // becomes 1.5, the mean is (1.5 + 7 * 0.7) / 8 = 0.8, and 1.5 / 0.8 is limited again to 1.5.
    for (const auto& c : cases)
    {
        auto scales = c.raw;
        normaliseDecayScales(scales);
        for (size_t i = 0; i < scales.size(); ++i)
            EXPECT_FLOAT_EQ(scales[i], c.expected[i]) << i;
    }
}

TEST(LineData, FeedbackMatrixIsOrthonormalForEveryPicture)
{
    const juce::Image pictures[] = {
        makeFlatPicture(64, 64, juce::Colours::grey),
        makeFlatPicture(1, 1, juce::Colours::black),
        makeStepEdge(300, 200),
        makeColourfulGradient(500, 300),
        makeCheckerboard(16, 16, 1, juce::Colours::red, juce::Colours::cyan),
        makeAlphaGradient(40, 40),
        juce::Image(),
    };
    for (const auto& picture : pictures)
    {
        // A new record per picture keeps results of the previous one from satisfying the checks.
        // The null image at the end must give complete data too.
        ImageAnalysisResult record;
        deriveLineData(picture, record);
        expectCompleteLineData(record);
    }
}

TEST(LineData, BlackPictureLengthsFollowTheFeaturesAlone)
{
    ImageAnalysisResult record;
    record.features = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.1f, 0.9f};
    deriveLineData(makeFlatPicture(32, 32, juce::Colours::black), record);

    const LineArray base{23.0f, 29.0f, 37.0f, 43.0f, 53.0f, 61.0f, 71.0f, 79.0f};
    LineArray expected{};
    for (size_t i = 0; i < 8; ++i)
    {
        const float t = 0.5f * record.features[i]; // every statistic is 0
        expected[i] = avoidNotePeriods(std::clamp((t * 2.5f + 0.5f) * base[i], 12.0f, 240.0f));
    }
    // Spacing has to come after the note adjustment, since that can move lengths closer together.
    // The comparison below is exact, so reordering the arithmetic above may break it by a rounding
    // bit.
    spaceLineLengths(expected);
    EXPECT_EQ(record.lineLengthMs, expected);
    expectOrthonormalRows(record);
}

TEST(LineData, FlatGreyStillGivesEightOrthonormalRows)
{
    // The raw rows differ only by the feature bias; completion fills any dropped rows.
    ImageAnalysisResult record;
    deriveLineData(makeFlatPicture(100, 50, juce::Colour(0xff808080)), record);
    expectOrthonormalRows(record);
    EXPECT_TRUE(record.hasLineData);
    // Lines 0..3 take the largest statistics (the half sums), so they are longest relative to base.
    EXPECT_GT(record.lineLengthMs[0], 23.0f * 1.5f);
}

} // namespace
} // namespace quellora
