#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quellora
{

// The picture drawn centred and scaled to fit an area over the display background, kept as
// a bitmap of the area's size. Redrawing a 24-megapixel picture twenty times a second would
// make the picture's size drive the editor's cost; the bitmap is remade only when the
// picture, the area or the pixel scale changes, and it holds exactly the pixels the direct
// drawing gives.
class FittedPicture
{
public:
    void draw(juce::Graphics& g, const juce::Image& picture, int width, int height);

    // Draws the picture directly, with no bitmap in between.
    static void drawDirect(juce::Graphics& g, const juce::Image& picture, float width, float height);

private:
    void rebuild(const juce::Image& picture, int width, int height, float scale);

    juce::Image source;
    juce::Image fitted;
    int fittedWidth = 0;
    int fittedHeight = 0;
    float fittedScale = 0.0f;
};

} // namespace quellora
