#pragma once

namespace quellora
{

// The spatial-frequency band (0..7) of DCT coefficient (u, v) != (0, 0) whose decay it sets.
inline constexpr int texturalBand(int u, int v) noexcept
{
    return 8 * (u + v) / 15;
}

} // namespace quellora
