/*
 * Covers the shimmer effect from its control values down to its phase arithmetic. The early tests
 * check pitch ratio, feedback cap, window scaling, start-up silence and a simple octave shift.
 * Then the vector maths is compared with the C library, and whole signals are run through the
 * three phase paths to see that they agree. The last test runs ten minutes of audio to show that
 * accuracy does not drift. A ShimmerPitchShifter keeps history between calls, so each comparison
 * starts from a freshly prepared one.
 */
#include "dsp/PhaseMath.h"
#include "dsp/RealFft.h"
#include "dsp/ShimmerPitchShifter.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // The ratio is 2^(semitones / 12), with -30 clamped to -24, hence 0.25. The lock first snaps
    // to the nearest allowed interval: 11.9 goes to 12, 2.5 to 0, and 9.5, midway between 7 and
    // 12, to the lower 7, giving 2^(7/12) = 1.4983.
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

// The sum of the squared window over a frame, divided by the hop, is the gain that overlapping
// frames build up. With a hop of a quarter frame, for instance, it would be 4 * 0.375 = 1.5, and
// the norm 2/3 would bring it back to 1.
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
    // Measured from one full frame onwards, when a complete window of input has been available;
    // without this check a shifter that stayed silent would pass.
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
    // Only the second half is counted, which leaves out the start-up. A cycle crosses zero twice
    // and the stretch lasts 0.5 s, so 2000 crossings mean 2000 / 2 / 0.5 = 2000 Hz.
    int crossings = 0;
    for (int i = 24001; i < n; ++i)
        if ((out[(size_t)i - 1] < 0.0f) != (out[(size_t)i] < 0.0f))
            ++crossings;
    EXPECT_NEAR(crossings / 2.0 / 0.5, 2000.0, 40.0);
}

TEST(ShimmerPhaseMath, LanesMatchTheCLibraryWithinRounding)
{
    // atan2 around the circle at three radii, the axes and the origin, eight at a time.
    std::vector<float> ys, xs;
    for (const float radius : {1.0e-3f, 1.0f, 1.0e3f})
        for (int i = 0; i < 4096; ++i)
        {
            // The half step keeps these angles off the axes and off the jump at pi; the loop after
            // this one adds those cases exactly.
            const double angle = -3.14159265358979 + 6.28318530717959 * (i + 0.5) / 4096.0;
            ys.push_back((float)(radius * std::sin(angle)));
            xs.push_back((float)(radius * std::cos(angle)));
        }
    for (const float y : {0.0f, 1.0f, -1.0f})
        for (const float x : {0.0f, 2.0f, -2.0f})
        {
            ys.push_back(y);
            xs.push_back(x);
        }
    // Lanes are loaded eight at a time, so the 3 * 4096 + 9 = 12297 points are padded to 12304 to
    // keep the last load inside the vectors.
    while (ys.size() % 8 != 0)
    {
        ys.push_back(0.5f);
        xs.push_back(0.25f);
    }
    double worstAngle = 0.0;
    for (size_t i = 0; i < ys.size(); i += 8)
    {
        float got[8];
        storeLanes(got, atan2Lanes(loadLanes<Lanes8>(&ys[i]), loadLanes<Lanes8>(&xs[i])));
        for (size_t j = 0; j < 8; ++j)
        {
            // The sign of a zero may move the angle by a whole turn.
            const double exact = std::atan2((double)ys[i + j], (double)xs[i + j]);
            const double turn = 6.28318530717959;
            // The remainder takes out whole turns: -pi against pi counts as no error instead of
            // 6.28.
            const double error = std::abs(std::remainder((double)got[j] - exact, turn));
            worstAngle = std::max(worstAngle, error);
        }
    }
    EXPECT_LT(worstAngle, 4.0e-7);

    // Sine and cosine over a few turns, and the wrap into (-pi, pi] lane by lane as one by one.
    double worstSine = 0.0;
    for (int i = 0; i < 4096; i += 8)
    {
        float x[8], s[8], c[8], wrapped[8];
        for (int j = 0; j < 8; ++j)
            x[j] = -10.0f + 20.0f * (float)(i + j) / 4096.0f;
        sinCosLanes(loadLanes<Lanes8>(x), *reinterpret_cast<Lanes8*>(s), *reinterpret_cast<Lanes8*>(c));
        storeLanes(wrapped, wrapPhaseLanes(loadLanes<Lanes8>(x)));
        for (int j = 0; j < 8; ++j)
        {
            worstSine = std::max({worstSine, std::abs(s[j] - std::sin((double)x[j])),
                                  std::abs(c[j] - std::cos((double)x[j]))});
            // Exact, unlike sine and cosine: the vector and the single-value wrap must round
            // alike, bit for bit.
            EXPECT_EQ(wrapped[j], wrapPhase(x[j]));
        }
    }
    EXPECT_LT(worstSine, 3.0e-7);

    struct Case
    {
        float x;
        float wrapped;
    };
    // The range is open at -pi and closed at pi, so -pi maps to pi. 7 lies beyond pi and loses one
    // turn, giving about 0.717.
    const Case cases[] = {{0.0f, 0.0f},
                          {pi, pi},
                          {-pi, pi},
                          {twoPi, 0.0f},
                          {1.0f, 1.0f},
                          {-1.0f, -1.0f},
                          {7.0f, 7.0f - twoPi},
                          {-7.0f, twoPi - 7.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(wrapPhase(c.x), c.wrapped, 1.0e-6f) << c.x;
    // Large inputs lose many turns, about 4775 for 3.0e4, where neighbouring floats are already
    // some 0.002 apart. That is why the cosine check allows 1e-3.
    for (const float x : {1000.5f, -1608.2f, 3.0e4f, -2.5f, 3.1415925f})
    {
        const float w = wrapPhase(x);
        EXPECT_GT(w, -pi) << x;
        EXPECT_LE(w, pi) << x;
        EXPECT_NEAR(std::cos((double)w), std::cos((double)x), 1.0e-3) << x;
    }
}

namespace
{

// Ten seconds of a chord with a slow vibrato plus a little noise: every bin busy.
std::vector<float> busySignal(int n, double sampleRate)
{
    std::vector<float> in((size_t)n);
    // A fixed seed and wrapping unsigned arithmetic give the same noise on every run, so the paths
    // compared later see identical input. The top 24 bits are scaled to between -0.5 and 0.5, then
    // to at most 0.01 either way.
    unsigned noise = 12345;
    for (int i = 0; i < n; ++i)
    {
        const double t = (double)i / sampleRate;
        const double vibrato = 1.0 + 0.01 * std::sin(2.0 * 3.14159265 * 0.5 * t);
        double v = 0.0;
        for (const double f : {220.0, 330.0, 1234.5, 5000.0, 9000.0})
            v += 0.15 * std::sin(2.0 * 3.14159265 * f * vibrato * t);
        noise = noise * 1664525u + 1013904223u;
        v += 0.02 * ((double)(noise >> 8) / 16777216.0 - 0.5);
        in[(size_t)i] = (float)v;
    }
    return in;
}

// Runs the signal through a new shifter in pieces of the given size. The last piece may be
// shorter: 480000 samples in blocks of 512 end with one of 256.
std::vector<float> shifted(const std::vector<float>& in, ShimmerPitchShifter::PhasePath path, float ratio,
                           int block)
{
    ShimmerPitchShifter shifter;
    shifter.prepare(48000.0);
    shifter.setPhasePath(path);
    std::vector<float> out(in.size(), 0.0f);
    for (size_t start = 0; start < in.size(); start += (size_t)block)
    {
        const int n = (int)std::min((size_t)block, in.size() - start);
        shifter.process(in.data() + start, out.data() + start, n, 1.0f, ratio);
    }
    return out;
}

} // namespace

TEST(Shimmer, LanePathsAgreeBitForBitAndWithTheLibraryPathWithinRounding)
{
    using Path = ShimmerPitchShifter::PhasePath;
    const auto in = busySignal(480000, 48000.0);
    for (const float ratio : {2.0f, 0.5f, 1.4983071f})
    {
        SCOPED_TRACE(ratio);
        // Each path also gets its own block size, 64, 512 or 1, so agreement shows as well that
        // the output does not depend on how the host slices the signal.
        const auto lanes = shifted(in, Path::lanes, ratio, 64);
        const auto baseline = shifted(in, Path::baselineLanes, ratio, 512);
        const auto reference = shifted(in, Path::reference, ratio, 1);
        float peak = 0.0f, worst = 0.0f;
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_EQ(lanes[i], baseline[i]) << i;
            peak = std::max(peak, std::abs(reference[i]));
            worst = std::max(worst, std::abs(lanes[i] - reference[i]));
        }
        // A rounding difference can tip a noisy bin's phase advance across the half turn that
        // decides its frequency, so the bound is the product's: 1e-4 of full scale.
        EXPECT_GT(peak, 0.2f);
        EXPECT_LT(worst, 1.0e-4f);
    }
}

namespace
{

// Level of a partial and the noise floor around it, from power spectra averaged over a
// stretch of the signal.
struct PartialAndFloor
{
    double partialDb = 0.0;
    double floorDb = 0.0;
};

// Adds up the power spectra of consecutive Hann-windowed frames, dropping an incomplete last one.
// The sums are not divided by the number of frames, so levels are comparable only between
// stretches of equal length; half a minute at 48 kHz holds 175 frames.
PartialAndFloor measurePartial(const std::vector<float>& signal, size_t start, size_t length,
                               double frequency, double sampleRate)
{
    constexpr int size = 8192;
    RealFft fft;
    fft.prepare(size);
    std::vector<double> power(size / 2 + 1, 0.0);
    for (size_t offset = start; offset + size <= start + length; offset += size)
    {
        for (int j = 0; j < size; ++j)
            fft.timeData()[j] =
                signal[offset + (size_t)j] * 0.5f * (1.0f - std::cos(twoPi * (float)j / (float)size));
        fft.forward();
        for (int k = 0; k <= size / 2; ++k)
        {
            const double re = fft.binData()[2 * k], im = fft.binData()[2 * k + 1];
            power[(size_t)k] += re * re + im * im;
        }
    }
    // A bin is 48000 / 8192 = 5.86 Hz wide, so 14 kHz lands at 2389.33 and rounds to 2389. The
    // window spreads a tone over neighbouring bins, hence the sum over three on either side; bins
    // 4 to 64 away count as neither tone nor floor.
    const int centre = (int)std::lround(frequency / sampleRate * size);
    double partial = 0.0;
    std::vector<double> floor;
    for (int k = 1; k < size / 2; ++k)
        if (std::abs(k - centre) <= 3)
            partial += power[(size_t)k];
        else if (std::abs(k - centre) > 64)
            floor.push_back(power[(size_t)k]);
    // The median ignores a few strong stray bins that would pull up a mean. nth_element puts just
    // that element in place, without a full sort.
    std::nth_element(floor.begin(), floor.begin() + (long)floor.size() / 2, floor.end());
    return {10.0 * std::log10(partial), 10.0 * std::log10(floor[floor.size() / 2])};
}

} // namespace

TEST(Shimmer, TenMinutesOfASineKeepTheShiftedPartialAndTheNoiseFloor)
{
    // 7 kHz an octave up: its bins are high enough that a phase sum growing with time would
    // run out of float precision within minutes.
    const double sampleRate = 48000.0, frequency = 7000.0;
    // After ten minutes an unwrapped phase at 14 kHz would be about 5.3e7 radians, where
    // neighbouring floats are 4 apart, more than half a turn.
    const size_t minute = 60 * 48000, total = 10 * minute;
    ShimmerPitchShifter shifter;
    shifter.prepare(sampleRate);
    std::vector<float> in(minute), out(total, 0.0f);
    for (size_t i = 0; i < minute; ++i) // a whole number of cycles per minute: it repeats seamlessly
        in[i] = 0.5f * (float)std::sin(2.0 * 3.14159265358979 * frequency * (double)i / sampleRate);
    // A minute is exactly 5625 blocks of 512, so the inner loop never reads past the input, and
    // the shifter runs on without a reset.
    for (size_t start = 0; start < total; start += minute)
        for (size_t block = 0; block < minute; block += 512)
            shifter.process(in.data() + block, out.data() + start + block, 512, 1.0f, 2.0f);

    // Starts half a minute in, past the start-up, and has the same length as the final stretch so
    // that the two levels can be compared.
    const auto first = measurePartial(out, minute / 2, minute / 2, 2.0 * frequency, sampleRate);
    const auto last = measurePartial(out, total - minute / 2, minute / 2, 2.0 * frequency, sampleRate);
    EXPECT_GT(first.partialDb - first.floorDb, 60.0);
    EXPECT_NEAR(last.partialDb, first.partialDb, 1.0);
    EXPECT_NEAR(last.floorDb, first.floorDb, 1.0);
}
