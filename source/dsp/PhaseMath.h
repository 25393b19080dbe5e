#pragma once

#include "dsp/Lanes.h"
#include "dsp/WideLanes.h"

#include <cmath>

namespace quellora
{

// The shimmer's per-bin phase maths, eight bins at a time: atan2, the wrap into (-pi, pi] and
// sine with cosine, each within a few float roundings of the C library's. Only additions,
// multiplications, one division and selections, so the SSE2 and the AVX2 build of the same
// template give the same bits.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

inline constexpr float halfPi = 1.5707964f;
inline constexpr float quarterPi = 0.78539819f;
// pi / 2 as a float plus the remainder: x - q * halfPi is exact for |q| <= 2, so the reduced
// argument keeps its precision.
inline constexpr float halfPiRemainder = -4.3711388e-8f;
inline constexpr float inverseTwoPi = 0.15915494f;
inline constexpr float inverseHalfPi = 0.63661975f;
inline constexpr float tanEighthPi = 0.41421357f;
inline constexpr float tanThreeEighthsPi = 2.4142137f;

template <class L> [[gnu::always_inline]] inline L negateLanes(const L& x) noexcept
{
    return 0.0f - x;
}

template <class L> [[gnu::always_inline]] inline L absLanes(const L& x) noexcept
{
    return selectLanes(x < 0.0f, negateLanes(x), x);
}

// atan(z) for |z| <= tan(pi / 8) by its Taylor series up to z^21: the first omitted term is
// below 2e-10 of the result.
template <class L> [[gnu::always_inline]] inline L atanNearZeroLanes(const L& z) noexcept
{
    const L z2 = z * z;
    L p = broadcastLanes<L>(1.0f / 21.0f);
    p = p * z2 - 1.0f / 19.0f;
    p = p * z2 + 1.0f / 17.0f;
    p = p * z2 - 1.0f / 15.0f;
    p = p * z2 + 1.0f / 13.0f;
    p = p * z2 - 1.0f / 11.0f;
    p = p * z2 + 1.0f / 9.0f;
    p = p * z2 - 1.0f / 7.0f;
    p = p * z2 + 1.0f / 5.0f;
    p = p * z2 - 1.0f / 3.0f;
    return z + z * z2 * p;
}

// atan2(y, x) in [-pi, pi]. The angle of (|x|, |y|) is reduced to one of three sectors around
// 0, pi / 4 and pi / 2, then reflected into the point's quadrant. (0, 0) gives 0; the signs
// of zeros are not told apart, which moves a phase by 2 pi at most.
template <class L> [[gnu::always_inline]] inline L atan2Lanes(const L& y, const L& x) noexcept
{
    const L ax = absLanes(x);
    const L ay = absLanes(y);
    const auto middle = ay > ax * tanEighthPi;
    const auto steep = ay > ax * tanThreeEighthsPi;
    const L numerator = selectLanes(steep, negateLanes(ax), selectLanes(middle, ay - ax, ay));
    const L denominator = selectLanes(steep, ay, selectLanes(middle, ay + ax, ax));
    const L offset = selectLanes(steep, broadcastLanes<L>(halfPi),
                                 selectLanes(middle, broadcastLanes<L>(quarterPi), broadcastLanes<L>(0.0f)));
    const L z = selectLanes(denominator > 0.0f,
                            numerator / selectLanes(denominator > 0.0f, denominator, broadcastLanes<L>(1.0f)),
                            broadcastLanes<L>(0.0f));
    const L firstQuadrant = offset + atanNearZeroLanes(z);
    const L halfPlane = selectLanes(x < 0.0f, pi - firstQuadrant, firstQuadrant);
    return selectLanes(y < 0.0f, negateLanes(halfPlane), halfPlane);
}

// Square roots, correctly rounded as std::sqrt's.
[[gnu::always_inline]] inline Lanes8 sqrtLanes(const Lanes8& x) noexcept
{
    return {__builtin_ia32_sqrtps(x.lo), __builtin_ia32_sqrtps(x.hi)};
}

#if QUELLORA_WIDE_LANES
[[gnu::target("avx2")]] inline Wide8 sqrtLanes(const Wide8& x) noexcept
{
    return {__builtin_ia32_sqrtps256(x.v)};
}
#endif

// The bin indices k, k + 1, ..., k + 7 as floats.
template <class L> [[gnu::always_inline]] inline L binIndexLanes(int k) noexcept
{
    const float f = (float)k;
    return lanesOf<L>(f, f + 1.0f, f + 2.0f, f + 3.0f, f + 4.0f, f + 5.0f, f + 6.0f, f + 7.0f);
}

// x moved by whole turns into (-pi, pi].
template <class L> [[gnu::always_inline]] inline L wrapPhaseLanes(const L& x) noexcept
{
    // ceil(x / 2 pi - 1/2) as the negated floor of its negation.
    const L turns = negateLanes(floorLanes(0.5f - x * inverseTwoPi));
    const L wrapped = x - turns * twoPi;
    const L belowTop = selectLanes(wrapped > pi, wrapped - twoPi, wrapped);
    return selectLanes(belowTop > -pi, belowTop, belowTop + twoPi);
}

// The same one value at a time: ceil(x / 2 pi - 1/2) turns off, then the same two checks.
[[gnu::always_inline]] inline float wrapPhase(float x) noexcept
{
    const float wrapped = x - std::ceil(x * inverseTwoPi - 0.5f) * twoPi;
    const float belowTop = wrapped > pi ? wrapped - twoPi : wrapped;
    return belowTop > -pi ? belowTop : belowTop + twoPi;
}

// Sine and cosine of x for |x| up to a few pi: the nearest quarter turn q is taken off,
// the rest (within pi / 4) goes through Taylor series up to r^9 and r^10, and q's
// quadrant swaps and signs the pair.
template <class L> [[gnu::always_inline]] inline void sinCosLanes(const L& x, L& sine, L& cosine) noexcept
{
    const L scaled = x * inverseHalfPi;
    const auto quarter =
        truncateLanes(scaled + selectLanes(scaled < 0.0f, broadcastLanes<L>(-0.5f), broadcastLanes<L>(0.5f)));
    const L q = toFloatLanes(quarter);
    const L r = (x - q * halfPi) - q * halfPiRemainder;
    const L r2 = r * r;

    L s = broadcastLanes<L>(1.0f / 362880.0f);
    s = s * r2 - 1.0f / 5040.0f;
    s = s * r2 + 1.0f / 120.0f;
    s = s * r2 - 1.0f / 6.0f;
    s = r + r * r2 * s;

    L c = broadcastLanes<L>(-1.0f / 3628800.0f);
    c = c * r2 + 1.0f / 40320.0f;
    c = c * r2 - 1.0f / 720.0f;
    c = c * r2 + 1.0f / 24.0f;
    c = (1.0f - 0.5f * r2) + r2 * r2 * c;

    // Quadrant 0: (s, c); 1: (c, -s); 2: (-s, -c); 3: (-c, s).
    const auto even = (quarter & 1) < 1;
    const L sineMagnitude = selectLanes(even, s, c);
    const L cosineMagnitude = selectLanes(even, c, s);
    const auto sinePositive = (quarter & 2) < 1;
    const auto cosinePositive = ((quarter - (-1)) & 2) < 1;
    sine = selectLanes(sinePositive, sineMagnitude, negateLanes(sineMagnitude));
    cosine = selectLanes(cosinePositive, cosineMagnitude, negateLanes(cosineMagnitude));
}

#pragma GCC diagnostic pop

} // namespace quellora
