/*
 * Tests the 8 x 8 mix that feeds the delay lines back into each other. hadamard8 transforms a
 * vector in place, buildFeedbackMatrix blends a source matrix with the Hadamard matrix and makes
 * the rows orthonormal, and FeedbackMatrix applies the result and fades over 512 samples when the
 * source changes. A block is beginBlock, one mix or mixLanes a sample, then endBlock with the same
 * settings, and the fade carries on from block to block. Matrices are stored row by row, with row
 * r and column c at 8 * r + c.
 */
#include "dsp/FeedbackMatrix.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

using namespace quellora;

namespace
{

// The sign depends on how many bits r and c share: row 3 and column 1 share one, so the entry is
// negative, while row 3 and column 3 share two, so it is positive. The factor 1 / sqrt(8) gives
// every row length 1.
Matrix hadamardMatrix()
{
    Matrix h{};
    for (size_t r = 0; r < 8; ++r)
        for (size_t c = 0; c < 8; ++c)
            h[8 * r + c] = (__builtin_popcount((unsigned)(r & c)) % 2 == 0 ? 1.0f : -1.0f) * inverseSqrt8;
    return h;
}

Matrix randomMatrix(int seed)
{
    juce::Random random(seed);
    Matrix m;
    for (auto& x : m)
        x = 2.0f * random.nextFloat() - 1.0f;
    return m;
}

// Plain matrix product, output r being row r against the input. It is the independent reference
// for the fast transform and for the mix.
LineArray times(const Matrix& m, const LineArray& o)
{
    LineArray out{};
    for (size_t r = 0; r < 8; ++r)
        for (size_t k = 0; k < 8; ++k)
            out[r] += m[8 * r + k] * o[k];
    return out;
}

void expectNear(const Matrix& a, const Matrix& b, float tolerance)
{
    for (size_t i = 0; i < 64; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "entry " << i;
}

// Mixed signs and eight different magnitudes, so a swapped line or a wrong sign changes the
// result.
const LineArray probe{0.3f, -0.7f, 0.1f, 0.9f, -0.2f, 0.5f, -0.4f, 0.8f};

} // namespace

TEST(Hadamard8, TransformsTheUnitAndTheConstantVector)
{
    struct Case
    {
        LineArray in, out;
    };
    // 1 / sqrt(8). The constant vector adds up to 8 / sqrt(8) = 2.828427 in the first output, and
    // in the others four positive terms cancel four negative ones.
    const float s = 0.35355338f;
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 0, 0, 0}, {s, s, s, s, s, s, s, s}},
        {{1, 1, 1, 1, 1, 1, 1, 1}, {2.828427f, 0, 0, 0, 0, 0, 0, 0}},
        {{0, 1, 0, 0, 0, 0, 0, 0}, {s, -s, s, -s, s, -s, s, -s}},
    };
    for (const auto& c : cases)
    {
        auto v = c.in;
        hadamard8(v);
        for (size_t k = 0; k < 8; ++k)
            EXPECT_NEAR(v[k], c.out[k], 1e-6f);
    }
}

TEST(Hadamard8, MatchesTheSylvesterMatrix)
{
    auto v = probe;
    hadamard8(v);
    const auto expected = times(hadamardMatrix(), probe);
    for (size_t k = 0; k < 8; ++k)
        EXPECT_NEAR(v[k], expected[k], 1e-6f);
}

TEST(BuildFeedbackMatrix, KeepsTheHadamardStructureWhereTheSourceAddsNothing)
{
    struct Case
    {
        const char* name;
        Matrix source;
        float x;
    };
    // A zero source leaves the Hadamard matrix merely scaled, which normalising the rows undoes. A
    // source equal to it blends to the same matrix at any x.
    const Case cases[] = {{"zero source", Matrix{}, 0.3f}, {"source equal to H", hadamardMatrix(), 0.65f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix out;
        buildFeedbackMatrix(c.source, c.x, out);
        expectNear(out, hadamardMatrix(), 1e-6f);
    }
}

TEST(BuildFeedbackMatrix, OrthonormalisesABlendedPicture)
{
    Matrix out;
    buildFeedbackMatrix(randomMatrix(3), 0.65f, out);
    for (size_t r = 0; r < 8; ++r)
        for (size_t q = 0; q < 8; ++q)
        {
            // Dot product of two rows: 1 for a row with itself, 0 for two different ones. Such a
            // matrix keeps the energy of its input, so the mix alone neither builds up nor drains
            // the feedback loop.
            float dot = 0.0f;
            for (size_t k = 0; k < 8; ++k)
                dot += out[8 * r + k] * out[8 * q + k];
            EXPECT_NEAR(dot, r == q ? 1.0f : 0.0f, 1e-5f);
        }
}

TEST(BuildFeedbackMatrix, ARowReducedToNothingBecomesAUnitRow)
{
    // At x = 1 the source alone counts: two equal rows leave the second with nothing.
    Matrix source = hadamardMatrix();
    for (size_t k = 0; k < 8; ++k)
        source[8 * 1 + k] = source[k];
    Matrix out;
    buildFeedbackMatrix(source, 1.0f, out);
    // Row 1 equals row 0, so nothing remains once its share along row 0 is removed, and there is
    // no length to divide by. The row becomes the unit vector with its 1 at its own index.
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ(out[8 + k], k == 1 ? 1.0f : 0.0f);
}

namespace
{

// Runs one block of n samples through the matrix with the probe as line outputs and returns
// the first sample's mix.
LineArray runBlock(FeedbackMatrix& matrix, const EngineSettings& s, int n)
{
    // Without line data the blend is passed as 0, whatever matrixBlend says.
    matrix.beginBlock(s, s.hasLineData ? s.matrixBlend : 0.0f);
    LineArray first{}, m{};
    for (int i = 0; i < n; ++i)
    {
        matrix.mix(probe.data(), m.data());
        if (i == 0)
            first = m;
    }
    matrix.endBlock(s);
    return first;
}

EngineSettings withMatrix(const Matrix& m)
{
    EngineSettings s;
    s.hasLineData = true;
    s.matrixBlend = 100.0f * 0.01f * 0.65f;
    s.feedbackMatrix = m;
    return s;
}

} // namespace

TEST(FeedbackMatrixFade, AChangeFadesFromTheOldMatrixToTheNew)
{
    struct Case
    {
        int blockSize;
        std::vector<float> fadeAfterEachBlock;
    };
    // The fade advances by block size / 512, so blocks of 128 add 0.25 each. A block of 1024
    // finishes it halfway through and still ends at exactly 1.
    const Case cases[] = {{512, {1.0f}}, {128, {0.25f, 0.5f, 0.75f, 1.0f}}, {1024, {1.0f}}};
    const auto first = withMatrix(randomMatrix(1));
    const auto second = withMatrix(randomMatrix(2));
    Matrix oldBuilt, newBuilt;
    buildFeedbackMatrix(first.feedbackMatrix, 0.65f, oldBuilt);
    buildFeedbackMatrix(second.feedbackMatrix, 0.65f, newBuilt);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.blockSize);
        FeedbackMatrix matrix;
        matrix.reset();
        // Settle on the first matrix (its arrival fades in from H).
        for (int done = 0; done < 512; done += c.blockSize)
            runBlock(matrix, first, c.blockSize);
        ASSERT_EQ(matrix.getMatrixFade(), 1.0f);
        // The remembered matrix is the source as it came in the settings, not the orthonormal one
        // built from it.
        ASSERT_EQ(matrix.getPreviousMatrix(), first.feedbackMatrix);

        for (size_t b = 0; b < c.fadeAfterEachBlock.size(); ++b)
        {
            const auto mixed = runBlock(matrix, second, c.blockSize);
            if (b == 0)
            {
                // f = 0 at the fade's first sample: the old matrix alone.
                const auto expected = times(oldBuilt, probe);
                for (size_t k = 0; k < 8; ++k)
                    EXPECT_NEAR(mixed[k], expected[k], 1e-6f);
            }
            EXPECT_FLOAT_EQ(matrix.getMatrixFade(), c.fadeAfterEachBlock[b]);
            // The fade keeps the matrix it started from until it has run its 512 samples.
            const bool done = b + 1 == c.fadeAfterEachBlock.size();
            EXPECT_EQ(matrix.getPreviousMatrix(), done ? second.feedbackMatrix : first.feedbackMatrix);
        }

        // After the fade: the new matrix alone, and the same matrix starts no new fade.
        const auto settled = runBlock(matrix, second, c.blockSize);
        // The expected mix uses the matrix built at 0.65, while the settings carry 100 * 0.01 *
        // 0.65 in floats. The tolerance covers any rounding between the two.
        const auto expected = times(newBuilt, probe);
        for (size_t k = 0; k < 8; ++k)
            EXPECT_NEAR(settled[k], expected[k], 1e-6f);
        EXPECT_EQ(matrix.getMatrixFade(), 1.0f);
    }
}

TEST(FeedbackMatrixFade, WithoutLineDataTheMixIsHadamard)
{
    FeedbackMatrix matrix;
    matrix.reset();
    EngineSettings s;
    // Set on purpose while hasLineData stays false: the blend must have no effect then, and no
    // fade may start.
    s.matrixBlend = 0.65f;
    const auto m = runBlock(matrix, s, 256);
    auto expected = probe;
    hadamard8(expected);
    EXPECT_EQ(m, expected);
    EXPECT_EQ(matrix.getMatrixFade(), 1.0f);
}

TEST(FeedbackMatrixFade, LanesMatchTheReferenceBitForBit)
{
    FeedbackMatrix reference, lanes;
    reference.reset();
    lanes.reset();
    // A matrix arrives, the settings return to no line data, then another matrix arrives. Each run
    // of 600 samples outlasts a 512-sample fade, so the lanes are compared both during a fade and
    // for 88 samples after it.
    const EngineSettings settings[] = {withMatrix(randomMatrix(5)), EngineSettings{},
                                       withMatrix(randomMatrix(6))};
    for (const auto& s : settings)
    {
        reference.beginBlock(s, 0.5f);
        lanes.beginBlock(s, 0.5f);
        for (int i = 0; i < 600; ++i)
        {
            // Eight floats fill 32 bytes, so the arrays are aligned to the full width of the
            // lanes.
            alignas(32) LineArray a, b;
            reference.mix(probe.data(), a.data());
            Lanes8 mixed;
            lanes.mixLanes(loadLanes(probe.data()), mixed);
            storeLanes(b.data(), mixed);
            // Compares bytes, since == would accept a zero of the other sign.
            ASSERT_EQ(std::memcmp(a.data(), b.data(), sizeof(a)), 0) << "sample " << i;
        }
        reference.endBlock(s);
        lanes.endBlock(s);
    }
}
