#pragma once

#include <juce_core/juce_core.h>

#include <cstdio> // jpeglib.h needs FILE
#include <functional>
#include <jpeglib.h>

namespace quellora::testing
{

// A JPEG made by libjpeg in memory. `configure` adjusts the compression after libjpeg's
// defaults; `fillRow` writes row y, width * components samples.
juce::MemoryBlock encodeJpeg(int width, int height, int components, J_COLOR_SPACE colourSpace,
                             const std::function<void(jpeg_compress_struct&)>& configure,
                             const std::function<void(int y, JSAMPLE* row)>& fillRow);

} // namespace quellora::testing
