#pragma once

#include "analysis/ExitCheck.h"

#include <juce_graphics/juce_graphics.h>

namespace quellora
{

// Scales a picture to exactly width x height for the analyses, each axis its own way: an axis
// that shrinks is area averaged (every output pixel the coverage-weighted mean of the source
// pixels under it), an axis that grows is interpolated bilinearly between the two nearest
// source pixels, with the edges clamped rather than faded. Integer arithmetic on the
// premultiplied channels with one rounding at the end, so a flat picture stays exactly flat.
// A picture already of that size is returned as it is. Returns an invalid image when the
// exit check fires or the picture is empty. The result is ARGB.
juce::Image rescalePicture(const juce::Image& picture, int width, int height,
                           const ExitCheck& shouldExit = {});

} // namespace quellora
