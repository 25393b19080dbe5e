/*
 * Draws a picture through a cached bitmap whose key is the picture, the logical area and the
 * physical pixel scale. When a part of the key differs, rebuild() stores the new key and renders
 * once through drawDirect(); draw() then only blits. Callers work in logical units throughout, and
 * only the bitmap is sized in physical pixels.
 */
#include "gui/FittedPicture.h"

#include "gui/Palette.h"

namespace quellora
{

void FittedPicture::drawDirect(juce::Graphics& g, const juce::Image& picture, float width, float height)
{
    g.setColour(palette::background);
    g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, width, height));
    g.drawImage(picture, {0.0f, 0.0f, width, height}, juce::RectanglePlacement::centred);
}

void FittedPicture::draw(juce::Graphics& g, const juce::Image& picture, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Image equality compares the shared pixel data, not its contents, so pixels edited in place
    // cause no rebuild.
    if (!(picture == source) || width != fittedWidth || height != fittedHeight || scale != fittedScale)
        rebuild(picture, width, height, scale);

    if (scale == 1.0f)
        g.drawImageAt(fitted, 0, 0);
    else
        g.drawImage(fitted, {0.0f, 0.0f, (float)width, (float)height},
                    juce::RectanglePlacement::stretchToFit);
}

void FittedPicture::rebuild(const juce::Image& picture, int width, int height, float scale)
{
    source = picture;
    fittedWidth = width;
    fittedHeight = height;
    fittedScale = scale;

    // Opaque, so that drawing it is a plain copy of rows.
    fitted = juce::Image(juce::Image::RGB, juce::jmax(1, juce::roundToInt((float)width * scale)),
                         juce::jmax(1, juce::roundToInt((float)height * scale)), false);
    juce::Graphics g(fitted);
    g.addTransform(juce::AffineTransform::scale(scale));
    drawDirect(g, picture, (float)width, (float)height);
}

} // namespace quellora
