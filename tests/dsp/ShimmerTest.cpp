#include "dsp/ShimmerPitchShifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace quellora;

TEST(Shimmer, PitchRatioWithAndWithoutHarmonicLock)
{
    struct Case
    {
        float semitones;
        bool lock;
        float ratio;
    };
    const Case cases[] = {
        {12.0f, false, 2.0f},     {12.0f, true, 2.0f},    {11.9f, true, 2.0f}, {2.5f, true, 1.0f},
        {9.5f, true, 1.4983071f}, {-30.0f, false, 0.25f}, {24.0f, true, 4.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.semitones);
        EXPECT_NEAR(shimmerPitchRatio(c.semitones, c.lock), c.ratio, 1e-6f);
    }
    EXPECT_NEAR(shimmerPitchRatio(11.9f, false), std::pow(2.0f, 11.9f / 12.0f), 1e-6f);
    // A tie goes to the lower interval: -18 sits between -19 and -17.
    EXPECT_EQ(shimmerPitchRatio(-18.0f, true), shimmerPitchRatio(-19.0f, false));
}

TEST(Shimmer, FeedbackIsCappedAtFiftyFiveHundredths)
{
    EXPECT_EQ(shimmerFeedbackAmount(1.0f, 2.0f), 0.55f);
    EXPECT_FLOAT_EQ(shimmerFeedbackAmount(0.5f, 1.0f), 0.5f);
    EXPECT_EQ(shimmerFeedbackAmount(0.0f, 2.0f), 0.0f);
}

constexpr int frameSize = ShimmerPitchShifter::frameSize;
constexpr int hopSize = ShimmerPitchShifter::hopSize;

TEST(Shimmer, WindowGivesUnitOverlapAdd)
{
    ShimmerPitchShifter shifter;
    shifter.prepare(48000.0);
    // A Hann window's squares sum to 3/8 of the frame; the norm undoes that per hop.
    EXPECT_NEAR(shifter.getWindowNorm(), (float)hopSize / (0.375f * (float)frameSize), 1e-6f);
    EXPECT_FLOAT_EQ(shifter.getBinWidth(), 48000.0f / (float)frameSize);
}

TEST(Shimmer, FirstHopAfterPrepareIsSilentThenFramesFollow)
{
    ShimmerPitchShifter shifter;
    shifter.prepare(44100.0);
    const int n = 2 * frameSize;
    std::vector<float> in((size_t)n), out((size_t)n, 0.0f);
    for (int i = 0; i < n; ++i)
        in[(size_t)i] = std::sin(0.05f * (float)i);
    shifter.process(in.data(), out.data(), n, 1.0f, 2.0f);
    for (int i = 0; i < hopSize; ++i)
        ASSERT_EQ(out[(size_t)i], 0.0f) << i;
    float later = 0.0f;
    for (int i = frameSize; i < n; ++i)
        later = std::max(later, std::abs(out[(size_t)i]));
    EXPECT_GT(later, 0.1f);

    // Reset clears the history: the first hop is silent again.
    shifter.reset();
    std::fill(out.begin(), out.end(), 0.0f);
    shifter.process(in.data(), out.data(), hopSize, 1.0f, 2.0f);
    for (int i = 0; i < hopSize; ++i)
        ASSERT_EQ(out[(size_t)i], 0.0f) << i;
}

TEST(Shimmer, AnOctaveUpDoublesTheFrequency)
{
    // A 1 kHz tone at ratio 2 comes out near 2 kHz: count the zero crossings.
    const double sampleRate = 48000.0;
    ShimmerPitchShifter shifter;
    shifter.prepare(sampleRate);
    const int n = 48000;
    std::vector<float> in((size_t)n), out((size_t)n, 0.0f);
    for (int i = 0; i < n; ++i)
        in[(size_t)i] = 0.5f * std::sin(2.0f * 3.14159265f * 1000.0f * (float)i / (float)sampleRate);
    shifter.process(in.data(), out.data(), n, 1.0f, 2.0f);
    int crossings = 0;
    for (int i = 24001; i < n; ++i)
        if ((out[(size_t)i - 1] < 0.0f) != (out[(size_t)i] < 0.0f))
            ++crossings;
    EXPECT_NEAR(crossings / 2.0 / 0.5, 2000.0, 40.0);
}
