#pragma once

#include "dsp/DspMath.h"

#include <cstring>

// Lane values are passed by value only between inline functions of the engine's own units,
// never across a library boundary, so the AVX-versus-SSE2 calling convention does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace quellora
{

// The eight delay lines side by side in one vector: each lane runs exactly the scalar
// operations of its line (no fused multiply-adds, no reordering), so results match bit for
// bit. On the SSE2 baseline the compiler splits each operation into two 4-lane instructions.
typedef float Lanes8 __attribute__((vector_size(32)));
typedef int LaneInts8 __attribute__((vector_size(32)));

inline Lanes8 loadLanes(const float* source) noexcept
{
    Lanes8 v;
    std::memcpy(&v, source, sizeof(v));
    return v;
}

inline void storeLanes(float* destination, const Lanes8& v) noexcept
{
    std::memcpy(destination, &v, sizeof(v));
}

inline Lanes8 broadcastLanes(float x) noexcept
{
    return Lanes8{x, x, x, x, x, x, x, x};
}

inline Lanes8 selectLanes(const LaneInts8& mask, const Lanes8& whenTrue, const Lanes8& whenFalse) noexcept
{
    return mask ? whenTrue : whenFalse;
}

inline Lanes8 minLanes(const Lanes8& a, const Lanes8& b) noexcept
{
    return selectLanes(b < a, b, a);
}

inline Lanes8 maxLanes(const Lanes8& a, const Lanes8& b) noexcept
{
    return selectLanes(a < b, b, a);
}

inline Lanes8 floorLanes(const Lanes8& x) noexcept
{
    const Lanes8 truncated = __builtin_convertvector(__builtin_convertvector(x, LaneInts8), Lanes8);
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
