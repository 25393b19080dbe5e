#pragma once

#include "analysis/ExitCheck.h"

#include <juce_graphics/juce_graphics.h>

namespace quellora
{

// Scales a picture to exactly width x height by area averaging: every output pixel is the
// coverage-weighted mean of the source pixels under it, in integer arithmetic on the
// premultiplied channels, so a flat picture stays exactly flat (edges included). A picture
// already of that size is returned as it is. Returns an invalid image when the exit check
// fires or the picture is empty. The result is ARGB.
juce::Image rescaleByAreaAverage(const juce::Image& picture, int width, int height,
                                 const ExitCheck& shouldExit = {});

} // namespace quellora
