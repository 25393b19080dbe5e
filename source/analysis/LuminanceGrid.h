#pragma once

#include "analysis/ExitCheck.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <vector>

namespace quellora
{

inline constexpr int luminanceGridSize = 256;

// 256 x 256 luminance values, row-major, row 0 at the top; empty when the analysis was told
// to exit while building it.
using LuminanceGrid = std::vector<float>;

// The picture scaled to 256 x 256 (aspect not kept, by rescalePicture) and read as luminance.
LuminanceGrid makeLuminanceGrid(const juce::Image& picture, const ExitCheck& shouldExit);

// Grid value with coordinates clamped to the grid, so its border repeats outwards.
inline float gridAt(const LuminanceGrid& grid, int x, int y) noexcept
{
    const int last = luminanceGridSize - 1;
    return grid[(size_t)(std::clamp(y, 0, last) * luminanceGridSize + std::clamp(x, 0, last))];
}

} // namespace quellora
