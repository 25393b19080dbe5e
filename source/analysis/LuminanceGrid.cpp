/*
 * Brings a picture to the grid's size, then reads it pixel by pixel as luminance, asking the exit
 * check once per row.
 */
#include "analysis/LuminanceGrid.h"

#include "analysis/PictureRescale.h"
#include "analysis/PixelReading.h"

namespace quellora
{

LuminanceGrid makeLuminanceGrid(const juce::Image& picture, const ExitCheck& shouldExit)
{
    const auto scaled = rescalePicture(picture, luminanceGridSize, luminanceGridSize, shouldExit);
    // Either the picture was unusable or the rescale was told to exit. Callers must test for the
    // empty grid before using gridAt, which indexes without checking.
    if (!scaled.isValid())
        return {};

    LuminanceGrid grid((size_t)(luminanceGridSize * luminanceGridSize));
    const juce::Image::BitmapData bitmap(scaled, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < luminanceGridSize; ++y)
    {
        if (shouldExit())
            return {};
        for (int x = 0; x < luminanceGridSize; ++x)
            grid[(size_t)(y * luminanceGridSize + x)] = luminance(readPixel(bitmap, x, y));
    }
    return grid;
}

} // namespace quellora
