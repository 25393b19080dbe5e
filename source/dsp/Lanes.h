#pragma once

#include "dsp/DspMath.h"

#include <cstring>

namespace quellora
{

// The eight delay lines side by side: two 4-lane SSE2 vectors. Each lane runs exactly the
// scalar operations of its line (no fused multiply-adds, no reordering; the product is built
// with -ffp-contract=off), so the results match the one-line-at-a-time path bit for bit.
typedef float FloatLanes4 __attribute__((vector_size(16)));
typedef int IntLanes4 __attribute__((vector_size(16)));

struct LaneInts8
{
    IntLanes4 lo, hi;
};

struct Lanes8
{
    FloatLanes4 lo, hi;
};

inline Lanes8 broadcastLanes(float x) noexcept
{
    const FloatLanes4 v{x, x, x, x};
    return {v, v};
}

inline Lanes8 loadLanes(const float* source) noexcept
{
    Lanes8 v;
    std::memcpy(&v.lo, source, sizeof(v.lo));
    std::memcpy(&v.hi, source + 4, sizeof(v.hi));
    return v;
}

inline void storeLanes(float* destination, const Lanes8& v) noexcept
{
    std::memcpy(destination, &v.lo, sizeof(v.lo));
    std::memcpy(destination + 4, &v.hi, sizeof(v.hi));
}

inline void storeLanes(int* destination, const LaneInts8& v) noexcept
{
    std::memcpy(destination, &v.lo, sizeof(v.lo));
    std::memcpy(destination + 4, &v.hi, sizeof(v.hi));
}

// clang-format off
inline Lanes8 operator+(const Lanes8& a, const Lanes8& b) noexcept { return {a.lo + b.lo, a.hi + b.hi}; }
inline Lanes8 operator-(const Lanes8& a, const Lanes8& b) noexcept { return {a.lo - b.lo, a.hi - b.hi}; }
inline Lanes8 operator*(const Lanes8& a, const Lanes8& b) noexcept { return {a.lo * b.lo, a.hi * b.hi}; }
inline Lanes8 operator/(const Lanes8& a, const Lanes8& b) noexcept { return {a.lo / b.lo, a.hi / b.hi}; }
inline Lanes8 operator+(const Lanes8& a, float b) noexcept { return {a.lo + b, a.hi + b}; }
inline Lanes8 operator-(const Lanes8& a, float b) noexcept { return {a.lo - b, a.hi - b}; }
inline Lanes8 operator*(const Lanes8& a, float b) noexcept { return {a.lo * b, a.hi * b}; }
inline Lanes8 operator/(const Lanes8& a, float b) noexcept { return {a.lo / b, a.hi / b}; }
inline Lanes8 operator+(float a, const Lanes8& b) noexcept { return {a + b.lo, a + b.hi}; }
inline Lanes8 operator-(float a, const Lanes8& b) noexcept { return {a - b.lo, a - b.hi}; }
inline Lanes8 operator*(float a, const Lanes8& b) noexcept { return {a * b.lo, a * b.hi}; }
inline Lanes8& operator+=(Lanes8& a, const Lanes8& b) noexcept { return a = a + b; }

inline LaneInts8 operator<(const Lanes8& a, const Lanes8& b) noexcept { return {a.lo < b.lo, a.hi < b.hi}; }
inline LaneInts8 operator<(const Lanes8& a, float b) noexcept { return {a.lo < b, a.hi < b}; }
inline LaneInts8 operator>(const Lanes8& a, float b) noexcept { return {a.lo > b, a.hi > b}; }
inline LaneInts8 operator>(const Lanes8& a, const Lanes8& b) noexcept { return {a.lo > b.lo, a.hi > b.hi}; }
inline LaneInts8 operator>=(const Lanes8& a, float b) noexcept { return {a.lo >= b, a.hi >= b}; }
inline LaneInts8 operator&(const LaneInts8& a, const LaneInts8& b) noexcept { return {a.lo & b.lo, a.hi & b.hi}; }
inline LaneInts8 operator|(const LaneInts8& a, const LaneInts8& b) noexcept { return {a.lo | b.lo, a.hi | b.hi}; }

inline LaneInts8 operator-(int a, const LaneInts8& b) noexcept { return {a - b.lo, a - b.hi}; }
inline LaneInts8 operator-(const LaneInts8& a, int b) noexcept { return {a.lo - b, a.hi - b}; }
inline LaneInts8 operator+(const LaneInts8& a, const LaneInts8& b) noexcept { return {a.lo + b.lo, a.hi + b.hi}; }
inline LaneInts8 operator&(const LaneInts8& a, int b) noexcept { return {a.lo & b, a.hi & b}; }
inline LaneInts8 operator<(const LaneInts8& a, int b) noexcept { return {a.lo < b, a.hi < b}; }
// clang-format on

inline bool anyLane(const LaneInts8& mask) noexcept
{
    const IntLanes4 both = mask.lo | mask.hi;
    return (both[0] | both[1] | both[2] | both[3]) != 0;
}

inline Lanes8 selectLanes(const LaneInts8& mask, const Lanes8& whenTrue, const Lanes8& whenFalse) noexcept
{
    return {mask.lo ? whenTrue.lo : whenFalse.lo, mask.hi ? whenTrue.hi : whenFalse.hi};
}

// std::min and std::max lane by lane: (b < a) ? b : a and (a < b) ? b : a.
inline Lanes8 minLanes(const Lanes8& a, const Lanes8& b) noexcept
{
    return selectLanes(b < a, b, a);
}

inline Lanes8 maxLanes(const Lanes8& a, const Lanes8& b) noexcept
{
    return selectLanes(a < b, b, a);
}

inline LaneInts8 truncateLanes(const Lanes8& x) noexcept
{
    return {__builtin_convertvector(x.lo, IntLanes4), __builtin_convertvector(x.hi, IntLanes4)};
}

inline Lanes8 toFloatLanes(const LaneInts8& x) noexcept
{
    return {__builtin_convertvector(x.lo, FloatLanes4), __builtin_convertvector(x.hi, FloatLanes4)};
}

inline Lanes8 floorLanes(const Lanes8& x) noexcept
{
    const Lanes8 truncated = toFloatLanes(truncateLanes(x));
    return selectLanes(truncated > x, truncated - 1.0f, truncated);
}

inline Lanes8 flushTinyLanes(const Lanes8& x) noexcept
{
    const LaneInts8 tiny = (x < flushThreshold) & (x > -flushThreshold);
    return selectLanes(tiny, broadcastLanes(0.0f), x);
}

inline Lanes8 fastTanhLanes(const Lanes8& x) noexcept
{
    const Lanes8 x2 = x * x;
    const Lanes8 curve = x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
    const Lanes8 upper = selectLanes(x > 3.0f, broadcastLanes(1.0f), curve);
    return selectLanes(x < -3.0f, broadcastLanes(-1.0f), upper);
}

inline Lanes8 fastSineLanes(Lanes8 p) noexcept
{
    const LaneInts8 secondHalf = p > pi;
    p = selectLanes(secondHalf, p - pi, p);
    const Lanes8 sign = selectLanes(secondHalf, broadcastLanes(-1.0f), broadcastLanes(1.0f));
    const Lanes8 rest = pi - p;
    return sign * (16.0f * p * rest) / (49.348026f - 4.0f * p * rest);
}

} // namespace quellora
