#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quellora
{

// A new ARGB image, uncleared, for a decoder to fill row by row. Its pixels behave as any
// software image's; on Linux their memory asks for huge pages, since the kernel's first touch
// of a fresh 48 MB picture in small pages costs about a third of decoding it. Invalid when
// the memory cannot be had, with notEnoughMemory in whyNot.
juce::Image makeDecodedImage(int width, int height, juce::String& whyNot);

// Why a picture that reads well could still not be decoded.
inline const char* const notEnoughMemory = "not enough memory for the picture";

} // namespace quellora
