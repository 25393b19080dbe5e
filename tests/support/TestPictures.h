#pragma once

#include "support/TempFolder.h"

#include <juce_graphics/juce_graphics.h>

// Pictures made in code for the analysis tests and benchmarks, and writers that store them
// as real image files for the decoders.
namespace quellora::testing
{

juce::Image makeFlatPicture(int width, int height, juce::Colour colour,
                            juce::Image::PixelFormat format = juce::Image::ARGB);

enum class StripeDirection
{
    horizontal, // rows alternate: the gradient is vertical
    vertical    // columns alternate: the gradient is horizontal
};

// Black and white stripes, each stripeWidth pixels wide, starting with black.
juce::Image makeStripes(int width, int height, int stripeWidth, StripeDirection direction);

// Left half black, right half white.
juce::Image makeStepEdge(int width, int height);

juce::Image makeCheckerboard(int width, int height, int cellSize, juce::Colour first, juce::Colour second);

// Left half `left`, right half `right`.
juce::Image makeTwoColours(int width, int height, juce::Colour left, juce::Colour right);

// A smooth, colourful picture whose every pixel differs: hue across, lightness down.
juce::Image makeColourfulGradient(int width, int height);

// Every pixel repeated factor x factor times: the blocks an area average makes of a picture
// it enlarges by a whole factor.
juce::Image enlargedIntoBlocks(const juce::Image& picture, int factor);

// Alpha rising from 0 at the left to 255 at the right over a colourful gradient.
juce::Image makeAlphaGradient(int width, int height);

enum class PictureFileKind
{
    png,         // 8-bit RGBA, through JUCE's PNG writer
    pngGrey,     // 8-bit greyscale
    png16,       // 16 bits per channel RGB
    pngPaletted, // colour type 3 with a palette
    jpeg,        // baseline, through JUCE's JPEG writer
    jpegProgressive,
    bmp, // 32-bit BMP
    gif  // paletted, at most 256 colours
};

const char* extensionOf(PictureFileKind kind);

// Writes the picture as the given kind; returns false if it cannot (e.g. a GIF of more than
// 256 colours).
bool writePictureFile(const juce::Image& picture, PictureFileKind kind, const juce::File& file,
                      int jpegQuality = 95);

// Writes the picture as PNG; returns the file, or an empty one if it cannot.
juce::File writePng(const juce::Image& picture, const juce::File& file);

// Writes the picture as a new file of the given kind in the folder; an empty file if it cannot.
juce::File writePictureInto(const TempFolder& folder, const juce::Image& picture, PictureFileKind kind);

} // namespace quellora::testing
