#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quellora
{

// Largest picture the plug-in agrees to decode; a small file that claims more is refused
// before any pixel memory is allocated.
inline constexpr juce::int64 maxDecodedPixels = 100 * 1000 * 1000;
inline constexpr juce::int64 maxImageFileBytes = 512 * 1024 * 1024;

// Decodes a PNG (libpng), JPEG (libjpeg), GIF or BMP (stb, behind our own checks of the
// file's structure), each read defensively: JUCE's own readers crash on damaged files, and
// pictures are decoded on the message thread, so a file may cost no more work than the
// picture it declares.
// Returns an invalid image for anything that is not a readable picture of an acceptable
// size; whyNot then says why in plain words, for the user to read.
juce::Image decodeImageFile(const juce::File& file, juce::String& whyNot);
juce::Image decodeImageData(const void* data, size_t numBytes, juce::String& whyNot);

juce::Image decodeImageFile(const juce::File& file);
juce::Image decodeImageData(const void* data, size_t numBytes);

} // namespace quellora
