#pragma once

#include "plugin/FactoryPresets.h"
#include "plugin/Parameters.h"

#include <juce_core/juce_core.h>

namespace quellora
{

// One "--set ID=VALUE" request, checked against the parameter table: the value is in the
// parameter's own unit (seconds, percent, the choice index, 0 or 1).
struct ParameterAssignment
{
    ParameterIndex index = decayTime;
    float value = 0.0f;
};

// Reads "ID=VALUE". Choices take their name (any case) or index, switches take on/off,
// true/false or 1/0, floats a plain decimal number inside the range. On failure the
// message names the ID and what it accepts.
juce::Result parseParameterAssignment(const juce::String& text, ParameterAssignment& result);

// Reads an analysis mode given by name (any case) or index 0..3.
juce::Result parseAnalysisMode(const juce::String& text, int& modeIndex);

// "0.1 to 60 s", "Chromatic, Structural, Spectral or Textural (or 0 to 3)", "on or off".
juce::String describeAcceptedValues(const ParameterSpec& spec);

// One line per parameter: ID, name, accepted values, default.
juce::String describeParameterTable();

// Finds a factory preset by its name in any case. On failure the message names the presets
// that are spelled nearly so.
juce::Result parsePresetName(const juce::String& text, int& presetIndex);

// One line per factory preset: its name and the gist of its sound.
juce::String describeFactoryPresets();

} // namespace quellora
