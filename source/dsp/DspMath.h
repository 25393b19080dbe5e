#pragma once

#include <cmath>

namespace quellora
{

inline constexpr float pi = 3.1415927f;
inline constexpr float twoPi = 6.2831855f;
inline constexpr float inverseSqrt8 = 0.35355338f;

// Recursive states below this are set to zero, so a tail ends in exact silence.
inline constexpr float flushThreshold = 1.0e-30f;

inline float flushTiny(float x) noexcept
{
    return std::abs(x) < flushThreshold ? 0.0f : x;
}

// Rational soft clip: slope 1 at zero, exactly +-1 beyond +-3.
inline float fastTanh(float x) noexcept
{
    if (x > 3.0f)
        return 1.0f;
    if (x < -3.0f)
        return -1.0f;
    const float x2 = x * x;
    return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
}

// Bhaskara I's sine for 0 <= p < 2 pi; 49.348026 is 5 pi squared.
inline float fastSine(float p) noexcept
{
    float sign = 1.0f;
    if (p > pi)
    {
        p = p - pi;
        sign = -1.0f;
    }
    const float rest = pi - p;
    return sign * (16.0f * p * rest) / (49.348026f - 4.0f * p * rest);
}

} // namespace quellora
