#pragma once

#include "ImpulseResponse.h"

#include <juce_graphics/juce_graphics.h>

namespace quellora
{

// A picture of the tail a user gets: above, the energy envelope in dB over time with the
// decay curve, its fitted line and the measured RT60; below, a spectrogram.
juce::Image drawImpulseResponsePlot(const ImpulseResponse& response, const DecayMeasurement& decay);

juce::Result writePngFile(const juce::File& target, const juce::Image& image);

} // namespace quellora
