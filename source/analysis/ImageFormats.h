#pragma once

// The per-format readers behind decodeImageData; each checks the declared size before it
// allocates pixels and sets whyNot when it gives no picture.

#include <juce_graphics/juce_graphics.h>

namespace quellora::imageformats
{

bool isAcceptableSize(juce::uint64 width, juce::uint64 height);
juce::String sizeRefusal(juce::uint64 width, juce::uint64 height);

juce::uint32 readLittleEndian(const juce::uint8* p, int numBytes);

// Copies tightly packed, straight-alpha RGBA rows into a new ARGB image; invalid, with whyNot
// set, when there is no memory for it.
juce::Image imageFromRgba(const juce::uint8* pixels, int width, int height, juce::String& whyNot);

// stb's decoder for a BMP or GIF whose structure has been checked; the picture must come
// out at the size the header declared.
juce::Image decodeWithStb(const juce::uint8* bytes, size_t numBytes, int width, int height,
                          const char* damaged, juce::String& whyNot);

juce::Image decodePng(const juce::uint8* bytes, size_t numBytes, juce::String& whyNot);
juce::Image decodeJpeg(const juce::uint8* bytes, size_t numBytes, juce::String& whyNot);
juce::Image decodeBmp(const juce::uint8* bytes, size_t numBytes, juce::String& whyNot);
juce::Image decodeGif(const juce::uint8* bytes, size_t numBytes, juce::String& whyNot);

} // namespace quellora::imageformats
