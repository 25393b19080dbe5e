#pragma once

#include <array>
#include <cstddef>

namespace quellora
{

// The shape of the reverb's feedback delay network, shared by the engine and the picture
// analysis that steers it: eight lines, one value per line, an 8 x 8 mixing matrix.
inline constexpr int numLines = 8;
using LineArray = std::array<float, (std::size_t)numLines>;
using Matrix = std::array<float, (std::size_t)(numLines* numLines)>; // row-major, (r, c) at numLines * r + c

// Default lengths of the lines in milliseconds; mutually prime so the lines' echoes rarely
// coincide.
inline constexpr LineArray basePrimes{23.0f, 29.0f, 37.0f, 41.0f, 53.0f, 61.0f, 71.0f, 79.0f};

} // namespace quellora
