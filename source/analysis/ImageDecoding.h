#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quellora
{

// Largest picture the plug-in agrees to decode; a small file that claims more is refused
// before any pixel memory is allocated.
inline constexpr juce::int64 maxDecodedPixels = 100 * 1000 * 1000;
inline constexpr juce::int64 maxImageFileBytes = 512 * 1024 * 1024;

// Decodes a PNG (libpng), JPEG (libjpeg), GIF or BMP (stb) file, each read defensively;
// JUCE's own readers crash on damaged files.
// Returns an invalid image for anything that is not a
// readable picture of an acceptable size.
juce::Image decodeImageFile(const juce::File& file);
juce::Image decodeImageData(const void* data, size_t numBytes);

} // namespace quellora
