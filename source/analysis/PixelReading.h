#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace quellora
{

// A pixel's colour as the analyses see it: unpremultiplied channel bytes, alpha dropped.
struct PixelRgb
{
    std::uint8_t r = 0, g = 0, b = 0;
};

// Reads one pixel unpremultiplied; a fully transparent pixel reads as black.
inline PixelRgb readPixel(const juce::Image::BitmapData& bitmap, int x, int y) noexcept
{
    const auto* pixel = bitmap.getPixelPointer(x, y);
    if (bitmap.pixelFormat == juce::Image::ARGB)
    {
        const auto argb = reinterpret_cast<const juce::PixelARGB*>(pixel)->getUnpremultiplied();
        return {argb.getRed(), argb.getGreen(), argb.getBlue()};
    }
    const auto colour = bitmap.getPixelColour(x, y);
    if (colour.getAlpha() == 0)
        return {};
    return {colour.getRed(), colour.getGreen(), colour.getBlue()};
}

// Channel byte as a fraction 0..1.
inline float channelFraction(std::uint8_t byte) noexcept
{
    return (float)byte / 255.0f;
}

// Luminance of the stored (non-linear) channel values; the weights sum to one, so white is 1.
inline float luminance(float red, float green, float blue) noexcept
{
    return 0.2126f * red + 0.7152f * green + 0.0722f * blue;
}

inline float luminance(PixelRgb pixel) noexcept
{
    return luminance(channelFraction(pixel.r), channelFraction(pixel.g), channelFraction(pixel.b));
}

} // namespace quellora
