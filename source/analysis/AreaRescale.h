#pragma once

#include "analysis/ExitCheck.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace quellora
{

// How one output cell covers the source along one axis, in units of 1/outputSize of a source
// pixel: source pixels first..last, the first and last only partly (firstWeight, lastWeight),
// those between fully (innerWeight each). The weights of one cell sum to sourceSize.
struct Coverage
{
    int first = 0, last = 0;
    std::uint64_t firstWeight = 0, lastWeight = 0, innerWeight = 0;
};

Coverage coverageOf(int cell, int sourceSize, int outputSize);

// Scales a picture to exactly width x height by area averaging: every output pixel is the
// coverage-weighted mean of the source pixels under it, in integer arithmetic on the
// premultiplied channels, so a flat picture stays exactly flat (edges included). Meant for
// shrinking: an enlarged picture becomes blocks of equal pixels (rescalePicture enlarges
// by interpolation instead). A picture already of that size is returned as it is. Returns an
// invalid image when the exit check fires or the picture is empty. The result is ARGB.
juce::Image rescaleByAreaAverage(const juce::Image& picture, int width, int height,
                                 const ExitCheck& shouldExit = {});

} // namespace quellora
