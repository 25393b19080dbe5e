#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quellora::testing
{

// The analyses' rescale written the plain way, one output pixel at a time: along an axis
// that shrinks or keeps its size, each source pixel weighs by how much of it the output pixel
// covers; along one that grows, the output pixel's centre falls between two source centres
// (clamped to the first and last), rounded to 1/256 of a pixel, and they weigh linearly.
// Premultiplied channels, one rounding. The result is ARGB.
juce::Image referenceRescale(const juce::Image& picture, int width, int height);

} // namespace quellora::testing
