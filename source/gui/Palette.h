#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quellora::palette
{

// The editor's fixed colours, shared by every component that draws.
inline const juce::Colour background{0xff1a1a1a};
inline const juce::Colour bannerBackground{0xff232323};
inline const juce::Colour raised{0xff2d2d2d};
inline const juce::Colour line{0xff3a3a3a};
inline const juce::Colour pressed{0xff3c3c3c};
inline const juce::Colour dimText{0xff4a4a4a};
inline const juce::Colour secondaryText{0xff7a7a7a};
inline const juce::Colour accent{0xff7fb5b5};
inline const juce::Colour orange{0xffc07060};
inline const juce::Colour brightText{0xffd5d5d5};

// Opacity of a fraction: 0 at or below 0, 255 at or above 1, rounded in between.
inline juce::uint8 alphaFromFraction(float fraction) noexcept
{
    if (fraction <= 0.0f)
        return 0;
    if (fraction >= 1.0f)
        return 255;
    return (juce::uint8)juce::roundToInt(fraction * 255.0f);
}

inline juce::Colour withAlphaFraction(juce::Colour colour, float fraction) noexcept
{
    return juce::Colour(colour.getRed(), colour.getGreen(), colour.getBlue(), alphaFromFraction(fraction));
}

// JUCE 7 has no FontOptions; this constructor is the one both 7 and 8 accept.
inline juce::Font plainFont(float height)
{
    return juce::Font(height, juce::Font::plain);
}

inline juce::Font boldFont(float height)
{
    return juce::Font(height, juce::Font::bold);
}

} // namespace quellora::palette
