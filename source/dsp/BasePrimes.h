#pragma once

#include <array>

namespace quellora
{

// Default lengths of the eight delay lines in milliseconds; mutually prime so the lines'
// echoes rarely coincide.
inline constexpr std::array<float, 8> basePrimes{23.0f, 29.0f, 37.0f, 41.0f, 53.0f, 61.0f, 71.0f, 79.0f};

} // namespace quellora
