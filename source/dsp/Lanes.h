/*
 * Gives eight floats the arithmetic of one, in two interchangeable shapes: a pair of 4-lane
 * vectors or a single 8-lane vector. Operators, loads, stores, selections and conversions are
 * overloaded for both, so a kernel templated on the lane type, such as floorLanes or
 * fastTanhLanes, compiles for either. Comparisons yield integer masks, which & and | combine and
 * selectLanes turns into a choice per lane, since lanes cannot branch separately. Values come in
 * through loads, broadcasts or lanesOf and go back to memory through the stores, which write all
 * eight lanes.
 */
#pragma once

#include "dsp/DspMath.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace quellora
{

// The eight delay lines side by side: two 4-lane SSE2 vectors. Each lane runs exactly the
// scalar operations of its line (no fused multiply-adds, no reordering; the product is built
// with -ffp-contract=off), so the results match the one-line-at-a-time path bit for bit.
typedef float FloatLanes4 __attribute__((vector_size(16)));
// Comparing two FloatLanes4 gives this type: -1 (all bits set) in a lane where the test holds, 0
// where it fails.
typedef int IntLanes4 __attribute__((vector_size(16)));

// Serves both as integer lanes, from truncateLanes, and as the mask of a comparison.
struct LaneInts8
{
    IntLanes4 lo, hi;
};

struct Lanes8
{
    // lo holds lanes 0-3 and hi lanes 4-7, in that memory order, so the struct can be copied
    // straight from or to eight consecutive floats.
    FloatLanes4 lo, hi;
};

// The same eight lanes as one 32-byte vector, for functions built for AVX2: the operations
// are the same, lane for lane, so both builds give the same bits. Outside such functions
// GCC splits the vector into SSE2 halves and passes it differently, so every helper here is
// always inlined: an out-of-line copy built for SSE2 would not match an AVX2 caller.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float FloatWide8 __attribute__((vector_size(32)));
typedef int IntWide8 __attribute__((vector_size(32)));

struct WideInts8
{
    IntWide8 v;
};

// A struct around the vector, because C++ lets operators be overloaded only for class or
// enumeration operands, and the kernels need the same operators as on Lanes8.
struct Wide8
{
    FloatWide8 v;
};

template <class L = Lanes8> [[gnu::always_inline]] inline L broadcastLanes(float x) noexcept
{
    // Has to be if constexpr: the branches initialise different structs, and only a discarded
    // branch is excused from compiling for L.
    if constexpr (std::is_same_v<L, Wide8>)
        return {FloatWide8{x, x, x, x, x, x, x, x}};
    else
    {
        const FloatLanes4 v{x, x, x, x};
        return {v, v};
    }
}

// Memory seen as whole vectors, so that GCC moves each in one instruction; may_alias since
// the memory is declared as floats or ints.
typedef float WideMemory8 __attribute__((vector_size(32), may_alias));
// The lowered alignment makes the compiler use a move that accepts any float address. Through
// WideMemory8, which keeps the full 32-byte alignment, such an address may fault.
typedef float UnalignedWideMemory8 __attribute__((vector_size(32), may_alias, aligned(4)));
typedef int WideIntMemory8 __attribute__((vector_size(32), may_alias));

// Lane k comes from source[k]. All eight floats must be readable, so a loop over a buffer has to
// stop while fewer than eight are left and finish them one by one.
template <class L = Lanes8> [[gnu::always_inline]] inline L loadLanes(const float* source) noexcept
{
    if constexpr (std::is_same_v<L, Wide8>)
        return {*reinterpret_cast<const UnalignedWideMemory8*>(source)};
    else
    {
        L v;
        // memcpy needs no alignment and breaks no aliasing rule; the 32 bytes fill lo from
        // source[0..3] and hi from source[4..7].
        std::memcpy(&v, source, sizeof(v));
        return v;
    }
}

// The same from 32-byte aligned memory (the state arrays): a whole AVX2 vector is then
// stored and loaded at once, so a store forwards to the next sample's load.
template <class L> [[gnu::always_inline]] inline L loadAlignedLanes(const float* source) noexcept
{
    // Only the wide shape relies on the alignment. A misaligned pointer can therefore go unnoticed
    // with Lanes8 and fail with Wide8.
    if constexpr (std::is_same_v<L, Wide8>)
        return {*reinterpret_cast<const WideMemory8*>(source)};
    else
        return loadLanes<L>(source);
}

// Lanes from eight separately loaded values, built in registers.
template <class L>
[[gnu::always_inline]] inline L lanesOf(float a0, float a1, float a2, float a3, float a4, float a5, float a6,
                                        float a7) noexcept
{
    if constexpr (std::is_same_v<L, Wide8>)
        return {FloatWide8{a0, a1, a2, a3, a4, a5, a6, a7}};
    else
        return {FloatLanes4{a0, a1, a2, a3}, FloatLanes4{a4, a5, a6, a7}};
}

[[gnu::always_inline]] inline void storeLanes(float* destination, const Lanes8& v) noexcept
{
    std::memcpy(destination, &v, sizeof(v));
}

[[gnu::always_inline]] inline void storeLanes(float* destination, const Wide8& v) noexcept
{
    *reinterpret_cast<UnalignedWideMemory8*>(destination) = v.v;
}

// The same copy as storeLanes, under the aligned name so that templated code can make one call for
// both shapes.
[[gnu::always_inline]] inline void storeAlignedLanes(float* destination, const Lanes8& v) noexcept
{
    std::memcpy(destination, &v, sizeof(v));
}

[[gnu::always_inline]] inline void storeAlignedLanes(float* destination, const Wide8& v) noexcept
{
    *reinterpret_cast<WideMemory8*>(destination) = v.v;
}

// Storing a mask this way writes -1 for true lanes, not 1.
[[gnu::always_inline]] inline void storeAlignedLanes(int* destination, const LaneInts8& v) noexcept
{
    std::memcpy(destination, &v, sizeof(v));
}

[[gnu::always_inline]] inline void storeAlignedLanes(int* destination, const WideInts8& v) noexcept
{
    *reinterpret_cast<WideIntMemory8*>(destination) = v.v;
}

// clang-format off
[[gnu::always_inline]] inline Lanes8 operator+(const Lanes8& a, const Lanes8& b) noexcept { return {a.lo + b.lo, a.hi + b.hi}; }
[[gnu::always_inline]] inline Lanes8 operator-(const Lanes8& a, const Lanes8& b) noexcept { return {a.lo - b.lo, a.hi - b.hi}; }
[[gnu::always_inline]] inline Lanes8 operator*(const Lanes8& a, const Lanes8& b) noexcept { return {a.lo * b.lo, a.hi * b.hi}; }
[[gnu::always_inline]] inline Lanes8 operator/(const Lanes8& a, const Lanes8& b) noexcept { return {a.lo / b.lo, a.hi / b.hi}; }
// A scalar beside a vector is spread over its lanes by the compiler, so this equals adding
// broadcastLanes(b).
[[gnu::always_inline]] inline Lanes8 operator+(const Lanes8& a, float b) noexcept { return {a.lo + b, a.hi + b}; }
[[gnu::always_inline]] inline Lanes8 operator-(const Lanes8& a, float b) noexcept { return {a.lo - b, a.hi - b}; }
[[gnu::always_inline]] inline Lanes8 operator*(const Lanes8& a, float b) noexcept { return {a.lo * b, a.hi * b}; }
[[gnu::always_inline]] inline Lanes8 operator/(const Lanes8& a, float b) noexcept { return {a.lo / b, a.hi / b}; }
[[gnu::always_inline]] inline Lanes8 operator+(float a, const Lanes8& b) noexcept { return {a + b.lo, a + b.hi}; }
[[gnu::always_inline]] inline Lanes8 operator-(float a, const Lanes8& b) noexcept { return {a - b.lo, a - b.hi}; }
[[gnu::always_inline]] inline Lanes8 operator*(float a, const Lanes8& b) noexcept { return {a * b.lo, a * b.hi}; }
[[gnu::always_inline]] inline Lanes8& operator+=(Lanes8& a, const Lanes8& b) noexcept { return a = a + b; }

// A NaN in either operand makes the lane false for <, > and >= alike, so a following selectLanes
// takes its whenFalse value there.
[[gnu::always_inline]] inline LaneInts8 operator<(const Lanes8& a, const Lanes8& b) noexcept { return {a.lo < b.lo, a.hi < b.hi}; }
[[gnu::always_inline]] inline LaneInts8 operator<(const Lanes8& a, float b) noexcept { return {a.lo < b, a.hi < b}; }
[[gnu::always_inline]] inline LaneInts8 operator>(const Lanes8& a, float b) noexcept { return {a.lo > b, a.hi > b}; }
[[gnu::always_inline]] inline LaneInts8 operator>(const Lanes8& a, const Lanes8& b) noexcept { return {a.lo > b.lo, a.hi > b.hi}; }
[[gnu::always_inline]] inline LaneInts8 operator>=(const Lanes8& a, float b) noexcept { return {a.lo >= b, a.hi >= b}; }
// Works bit by bit, which is a logical AND on masks. Unlike &&, both sides are evaluated in full.
[[gnu::always_inline]] inline LaneInts8 operator&(const LaneInts8& a, const LaneInts8& b) noexcept { return {a.lo & b.lo, a.hi & b.hi}; }
[[gnu::always_inline]] inline LaneInts8 operator|(const LaneInts8& a, const LaneInts8& b) noexcept { return {a.lo | b.lo, a.hi | b.hi}; }

// With a mask as b this adds one where the mask is true: 5 - (-1) is 6, and 5 - 0 stays 5.
[[gnu::always_inline]] inline LaneInts8 operator-(int a, const LaneInts8& b) noexcept { return {a - b.lo, a - b.hi}; }
[[gnu::always_inline]] inline LaneInts8 operator-(const LaneInts8& a, int b) noexcept { return {a.lo - b, a.hi - b}; }
[[gnu::always_inline]] inline LaneInts8 operator+(const LaneInts8& a, const LaneInts8& b) noexcept { return {a.lo + b.lo, a.hi + b.hi}; }
// On a mask this picks a value or zero: -1 & 4 is 4, 0 & 4 is 0. On integers it keeps chosen bits,
// so -3 & 1 is 1.
[[gnu::always_inline]] inline LaneInts8 operator&(const LaneInts8& a, int b) noexcept { return {a.lo & b, a.hi & b}; }
[[gnu::always_inline]] inline LaneInts8 operator<(const LaneInts8& a, int b) noexcept { return {a.lo < b, a.hi < b}; }
// One count for all lanes, which must lie in 0 to 31; 3 << 2 gives 12.
[[gnu::always_inline]] inline LaneInts8 operator<<(const LaneInts8& a, int b) noexcept { return {a.lo << b, a.hi << b}; }
// From here on come the twins for the wide shape. An operator added to one shape needs its
// counterpart in the other, or kernels that use it stop compiling for both.
[[gnu::always_inline]] inline Wide8 operator+(const Wide8& a, const Wide8& b) noexcept { return {a.v + b.v}; }
[[gnu::always_inline]] inline Wide8 operator-(const Wide8& a, const Wide8& b) noexcept { return {a.v - b.v}; }
[[gnu::always_inline]] inline Wide8 operator*(const Wide8& a, const Wide8& b) noexcept { return {a.v * b.v}; }
[[gnu::always_inline]] inline Wide8 operator/(const Wide8& a, const Wide8& b) noexcept { return {a.v / b.v}; }
[[gnu::always_inline]] inline Wide8 operator+(const Wide8& a, float b) noexcept { return {a.v + b}; }
[[gnu::always_inline]] inline Wide8 operator-(const Wide8& a, float b) noexcept { return {a.v - b}; }
[[gnu::always_inline]] inline Wide8 operator*(const Wide8& a, float b) noexcept { return {a.v * b}; }
[[gnu::always_inline]] inline Wide8 operator/(const Wide8& a, float b) noexcept { return {a.v / b}; }
[[gnu::always_inline]] inline Wide8 operator+(float a, const Wide8& b) noexcept { return {a + b.v}; }
[[gnu::always_inline]] inline Wide8 operator-(float a, const Wide8& b) noexcept { return {a - b.v}; }
[[gnu::always_inline]] inline Wide8 operator*(float a, const Wide8& b) noexcept { return {a * b.v}; }
[[gnu::always_inline]] inline Wide8& operator+=(Wide8& a, const Wide8& b) noexcept { return a = a + b; }

[[gnu::always_inline]] inline WideInts8 operator<(const Wide8& a, const Wide8& b) noexcept { return {a.v < b.v}; }
[[gnu::always_inline]] inline WideInts8 operator<(const Wide8& a, float b) noexcept { return {a.v < b}; }
[[gnu::always_inline]] inline WideInts8 operator>(const Wide8& a, float b) noexcept { return {a.v > b}; }
[[gnu::always_inline]] inline WideInts8 operator>(const Wide8& a, const Wide8& b) noexcept { return {a.v > b.v}; }
[[gnu::always_inline]] inline WideInts8 operator>=(const Wide8& a, float b) noexcept { return {a.v >= b}; }
[[gnu::always_inline]] inline WideInts8 operator&(const WideInts8& a, const WideInts8& b) noexcept { return {a.v & b.v}; }
[[gnu::always_inline]] inline WideInts8 operator|(const WideInts8& a, const WideInts8& b) noexcept { return {a.v | b.v}; }

[[gnu::always_inline]] inline WideInts8 operator-(int a, const WideInts8& b) noexcept { return {a - b.v}; }
[[gnu::always_inline]] inline WideInts8 operator-(const WideInts8& a, int b) noexcept { return {a.v - b}; }
[[gnu::always_inline]] inline WideInts8 operator+(const WideInts8& a, const WideInts8& b) noexcept { return {a.v + b.v}; }
[[gnu::always_inline]] inline WideInts8 operator&(const WideInts8& a, int b) noexcept { return {a.v & b}; }
[[gnu::always_inline]] inline WideInts8 operator<(const WideInts8& a, int b) noexcept { return {a.v < b}; }
[[gnu::always_inline]] inline WideInts8 operator<<(const WideInts8& a, int b) noexcept { return {a.v << b}; }
// clang-format on

[[gnu::always_inline]] inline bool anyLane(const LaneInts8& mask) noexcept
{
    // Folds eight lanes into four before reading them out one at a time. Any nonzero lane counts,
    // not only -1.
    const IntLanes4 both = mask.lo | mask.hi;
    return (both[0] | both[1] | both[2] | both[3]) != 0;
}

[[gnu::always_inline]] inline bool anyLane(const WideInts8& mask) noexcept
{
    // Four indices give a 4-lane result, so these shuffles cut out the lower and upper half of the
    // wide vector.
    const IntLanes4 both = __builtin_shufflevector(mask.v, mask.v, 0, 1, 2, 3) |
                           __builtin_shufflevector(mask.v, mask.v, 4, 5, 6, 7);
    return (both[0] | both[1] | both[2] | both[3]) != 0;
}

// Both candidates are already computed for all lanes when the mask picks between them, so a lane
// may calculate a value that is then dropped, as fastTanhLanes does beyond 3.
[[gnu::always_inline]] inline Lanes8 selectLanes(const LaneInts8& mask, const Lanes8& whenTrue,
                                                 const Lanes8& whenFalse) noexcept
{
    return {mask.lo ? whenTrue.lo : whenFalse.lo, mask.hi ? whenTrue.hi : whenFalse.hi};
}

[[gnu::always_inline]] inline Wide8 selectLanes(const WideInts8& mask, const Wide8& whenTrue,
                                                const Wide8& whenFalse) noexcept
{
    return {mask.v ? whenTrue.v : whenFalse.v};
}

// std::min and std::max lane by lane: (b < a) ? b : a and (a < b) ? b : a.
template <class L> [[gnu::always_inline]] inline L minLanes(const L& a, const L& b) noexcept
{
    // A tie or a NaN makes the test false and returns a, so the argument order matters: the
    // minimum of (1, NaN) is 1, that of (NaN, 1) is NaN.
    return selectLanes(b < a, b, a);
}

template <class L> [[gnu::always_inline]] inline L maxLanes(const L& a, const L& b) noexcept
{
    return selectLanes(a < b, b, a);
}

// Rounds toward zero, so 2.7 gives 2 and -2.7 gives -2. The value must fit an int; beyond that
// range the result is not meaningful.
[[gnu::always_inline]] inline LaneInts8 truncateLanes(const Lanes8& x) noexcept
{
    return {__builtin_convertvector(x.lo, IntLanes4), __builtin_convertvector(x.hi, IntLanes4)};
}

[[gnu::always_inline]] inline WideInts8 truncateLanes(const Wide8& x) noexcept
{
    return {__builtin_convertvector(x.v, IntWide8)};
}

// Exact up to 2^24 in magnitude; larger integers are rounded to the nearest float.
[[gnu::always_inline]] inline Lanes8 toFloatLanes(const LaneInts8& x) noexcept
{
    return {__builtin_convertvector(x.lo, FloatLanes4), __builtin_convertvector(x.hi, FloatLanes4)};
}

[[gnu::always_inline]] inline Wide8 toFloatLanes(const WideInts8& x) noexcept
{
    return {__builtin_convertvector(x.v, FloatWide8)};
}

// Lane k holds k.
template <class Ints> [[gnu::always_inline]] inline Ints laneNumbers() noexcept
{
    if constexpr (std::is_same_v<Ints, WideInts8>)
        return {IntWide8{0, 1, 2, 3, 4, 5, 6, 7}};
    else
        return {IntLanes4{0, 1, 2, 3}, IntLanes4{4, 5, 6, 7}};
}

// Eight rows of eight lanes turned into eight columns in place: afterwards rows[k] holds
// lane k of every row, so sums over one row's lanes run eight rows at a time.
[[gnu::always_inline]] inline void transposeLanes(Wide8 (&rows)[8]) noexcept
{
    // Each stage reads one array and writes another, because its sources are still needed after
    // the first result is written. In the shuffles, indices 0-7 pick from the first operand and
    // 8-15 from the second.
    FloatWide8 t[8], u[8];
    for (int r = 0; r < 8; r += 2)
    {
        // Interleaves neighbouring rows. With rows a and b, t[0] is a0 b0 a1 b1 a4 b4 a5 b5 and
        // t[1] is a2 b2 a3 b3 a6 b6 a7 b7.
        t[r] = __builtin_shufflevector(rows[r].v, rows[r + 1].v, 0, 8, 1, 9, 4, 12, 5, 13);
        t[r + 1] = __builtin_shufflevector(rows[r].v, rows[r + 1].v, 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int r = 0; r < 8; r += 4)
        for (int h = 0; h < 2; ++h)
        {
            // Joins pairs into quads: u[0] becomes a0 b0 c0 d0 a4 b4 c4 d4 and u[1] the same for
            // lanes 1 and 5. Rows e to h land in u[4] to u[7].
            u[r + 2 * h] = __builtin_shufflevector(t[r + h], t[r + 2 + h], 0, 1, 8, 9, 4, 5, 12, 13);
            u[r + 2 * h + 1] = __builtin_shufflevector(t[r + h], t[r + 2 + h], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    for (int k = 0; k < 4; ++k)
    {
        // Only this stage moves data between the 16-byte halves: the lower halves of u[0] and u[4]
        // form column 0, their upper halves column 4.
        rows[k].v = __builtin_shufflevector(u[k], u[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        rows[k + 4].v = __builtin_shufflevector(u[k], u[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Transposes a 4 x 4 block in place. ab0 is a0 b0 a1 b1 and cd0 is c0 d0 c1 d1, so a ends as a0 b0
// c0 d0 and b as a1 b1 c1 d1.
[[gnu::always_inline]] inline void transposeQuads(FloatLanes4& a, FloatLanes4& b, FloatLanes4& c,
                                                  FloatLanes4& d) noexcept
{
    const FloatLanes4 ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5),
                      ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const FloatLanes4 cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5),
                      cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
    c = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
    d = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

[[gnu::always_inline]] inline void transposeLanes(Lanes8 (&rows)[8]) noexcept
{
    // Four 4 x 4 blocks: the lower lanes of rows 0-3 become the lower halves of columns 0-3,
    // their upper lanes those of columns 4-7, and rows 4-7 the upper halves.
    FloatLanes4 lowLow[4], lowHigh[4], highLow[4], highHigh[4];
    // Copies all rows out first, since the last loop overwrites them.
    for (int r = 0; r < 4; ++r)
    {
        lowLow[r] = rows[r].lo;
        lowHigh[r] = rows[r].hi;
        highLow[r] = rows[r + 4].lo;
        highHigh[r] = rows[r + 4].hi;
    }
    transposeQuads(lowLow[0], lowLow[1], lowLow[2], lowLow[3]);
    transposeQuads(lowHigh[0], lowHigh[1], lowHigh[2], lowHigh[3]);
    transposeQuads(highLow[0], highLow[1], highLow[2], highLow[3]);
    transposeQuads(highHigh[0], highHigh[1], highHigh[2], highHigh[3]);
    for (int k = 0; k < 4; ++k)
    {
        // For k = 1, lowLow[1] holds lane 1 of rows 0-3 and highLow[1] that of rows 4-7, together
        // column 1; the other pair makes column 5.
        rows[k] = {lowLow[k], highLow[k]};
        rows[k + 4] = {lowHigh[k], highHigh[k]};
    }
}

// Truncation already floors positive values but rounds negative ones up, which the comparison
// detects: -2.3 becomes -2, is greater than x and drops to -3, while -2.0 stays. Inputs must fit
// an int.
template <class L> [[gnu::always_inline]] inline L floorLanes(const L& x) noexcept
{
    const L truncated = toFloatLanes(truncateLanes(x));
    return selectLanes(truncated > x, truncated - 1.0f, truncated);
}

// Zeroes lanes strictly between the two thresholds. A value equal to either bound is kept, and a
// NaN fails both tests and passes through.
template <class L> [[gnu::always_inline]] inline L flushTinyLanes(const L& x) noexcept
{
    const auto tiny = (x < flushThreshold) & (x > -flushThreshold);
    return selectLanes(tiny, broadcastLanes<L>(0.0f), x);
}

// A rational curve close to tanh. It reaches exactly 1 at x = 3 (3 * 36 / 108), so the clamps join
// without a step; past that it would keep growing. The denominator is never below 27.
template <class L> [[gnu::always_inline]] inline L fastTanhLanes(const L& x) noexcept
{
    const L x2 = x * x;
    const L curve = x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
    const L upper = selectLanes(x > 3.0f, broadcastLanes<L>(1.0f), curve);
    return selectLanes(x < -3.0f, broadcastLanes<L>(-1.0f), upper);
}

// Approximates the sine for phases from 0 to 2 pi and does not wrap, so the caller must keep the
// phase in that range.
template <class L> [[gnu::always_inline]] inline L fastSineLanes(const L& phase) noexcept
{
    const auto secondHalf = phase > pi;
    // The second half-cycle is the first one negated. For 3 pi / 2, p is pi / 2 and p * rest about
    // 2.467, so the quotient is 39.48 / 39.48 and the result -1.
    const L p = selectLanes(secondHalf, phase - pi, phase);
    const L sign = selectLanes(secondHalf, broadcastLanes<L>(-1.0f), broadcastLanes<L>(1.0f));
    const L rest = pi - p;
    return sign * (16.0f * p * rest) / (49.348026f - 4.0f * p * rest);
}
#pragma GCC diagnostic pop

} // namespace quellora
