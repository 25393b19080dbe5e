#pragma once

#include "dsp/DspMath.h"
#include "dsp/EngineSettings.h"
#include "dsp/Lanes.h"

#include <array>

namespace quellora
{

// Lane i of the result is lane p_i of v (GCC and clang spell the shuffle differently).
template <int p0, int p1, int p2, int p3> inline FloatLanes4 shuffleLanes(const FloatLanes4& v) noexcept
{
#if defined(__clang__)
    return __builtin_shufflevector(v, v, p0, p1, p2, p3);
#else
    return __builtin_shuffle(v, IntLanes4{p0, p1, p2, p3});
#endif
}

// The butterfly stages on all eight lanes: the lower lane of each pair gets a + b, the upper
// one a - b, with the same operands as the scalar stages.
template <int p0, int p1, int p2, int p3>
inline FloatLanes4 butterflyWithin(const FloatLanes4& v, const IntLanes4& upper) noexcept
{
    const FloatLanes4 other = shuffleLanes<p0, p1, p2, p3>(v);
    return upper ? other - v : v + other;
}

inline Lanes8 hadamardLanes(Lanes8 v) noexcept
{
    const IntLanes4 upperOfPairs{0, -1, 0, -1}, upperOfQuads{0, 0, -1, -1};
    v = {butterflyWithin<1, 0, 3, 2>(v.lo, upperOfPairs), butterflyWithin<1, 0, 3, 2>(v.hi, upperOfPairs)};
    v = {butterflyWithin<2, 3, 0, 1>(v.lo, upperOfQuads), butterflyWithin<2, 3, 0, 1>(v.hi, upperOfQuads)};
    v = {v.lo + v.hi, v.lo - v.hi};
    return v * inverseSqrt8;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7>
[[gnu::always_inline]] inline FloatWide8 shuffleLanes(const FloatWide8& v) noexcept
{
#if defined(__clang__)
    return __builtin_shufflevector(v, v, p0, p1, p2, p3, p4, p5, p6, p7);
#else
    return __builtin_shuffle(v, IntWide8{p0, p1, p2, p3, p4, p5, p6, p7});
#endif
}

template <int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7>
[[gnu::always_inline]] inline FloatWide8 butterflyWithin(const FloatWide8& v, const IntWide8& upper) noexcept
{
    const FloatWide8 other = shuffleLanes<p0, p1, p2, p3, p4, p5, p6, p7>(v);
    return upper ? other - v : v + other;
}

[[gnu::always_inline]] inline Wide8 hadamardLanes(const Wide8& input) noexcept
{
    Wide8 v = input;
    v.v = butterflyWithin<1, 0, 3, 2, 5, 4, 7, 6>(v.v, IntWide8{0, -1, 0, -1, 0, -1, 0, -1});
    v.v = butterflyWithin<2, 3, 0, 1, 6, 7, 4, 5>(v.v, IntWide8{0, 0, -1, -1, 0, 0, -1, -1});
    v.v = butterflyWithin<4, 5, 6, 7, 0, 1, 2, 3>(v.v, IntWide8{0, 0, 0, 0, -1, -1, -1, -1});
    return v * inverseSqrt8;
}
#pragma GCC diagnostic pop

// The normalised 8 x 8 Hadamard transform in place: three butterfly stages, then 1/sqrt(8).
void hadamard8(LineArray& v) noexcept;

// Blends source with the Hadamard matrix by x and orthonormalises the rows (modified
// Gram-Schmidt), so the network stays lossless before damping.
void buildFeedbackMatrix(const Matrix& source, float x, Matrix& out) noexcept;

// The network's mixing matrix: Hadamard, or a picture-shaped matrix blended with it, with a
// 512-sample cross-fade whenever the analysis matrix changes.
class FeedbackMatrix
{
public:
    static constexpr float fadeStep = 0.001953125f; // 1 / 512

    void reset() noexcept;

    // Builds this block's matrices for the blend amount and starts a cross-fade on a change.
    void beginBlock(const EngineSettings& settings, float blendAmount) noexcept;

    // m = matrix . o for one sample, cross-fading while a fade runs.
    void mix(const float* o, float* m) noexcept;
    template <class L> void mixLanes(const L& o, L& m) noexcept;

    // Remembers the block's analysis matrix once no cross-fade runs any more.
    void endBlock(const EngineSettings& settings) noexcept;

    float getMatrixFade() const noexcept { return matrixFade; }
    const Matrix& getPreviousMatrix() const noexcept { return previousMatrix; }

private:
    struct BlockMatrix
    {
        bool present = false; // absent: the Hadamard transform applies
        Matrix rows{};
        alignas(32) Matrix columns{}; // transposed, for the lane product

        void build(const Matrix& source, float x) noexcept;
        void apply(const float* o, float* out) const noexcept;
        template <class L> void applyLanes(const L& o, L& out) const noexcept;
    };

    Matrix previousMatrix{};
    bool previousHasLineData = false;
    float matrixFade = 1.0f;
    BlockMatrix newMatrix, oldMatrix;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class L>
[[gnu::always_inline]] inline void FeedbackMatrix::BlockMatrix::applyLanes(const L& o, L& out) const noexcept
{
    if (!present)
    {
        out = hadamardLanes(o);
        return;
    }
    alignas(32) float scalarO[numLines];
    storeAlignedLanes(scalarO, o);
    L sum = broadcastLanes<L>(0.0f);
    for (size_t k = 0; k < numLines; ++k)
        sum += loadAlignedLanes<L>(columns.data() + numLines * k) * scalarO[k];
    out = sum;
}

template <class L> [[gnu::always_inline]] inline void FeedbackMatrix::mixLanes(const L& input, L& m) noexcept
{
    if (matrixFade < 1.0f)
    {
        const float f = matrixFade;
        L a, b;
        newMatrix.applyLanes(input, a);
        oldMatrix.applyLanes(input, b);
        m = a * f + b * (1.0f - f);
        matrixFade += fadeStep;
        if (matrixFade >= 1.0f)
            matrixFade = 1.0f;
        return;
    }
    newMatrix.applyLanes(input, m);
}
#pragma GCC diagnostic pop

} // namespace quellora
