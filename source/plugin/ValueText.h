#pragma once

#include "core/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace quellora
{

// A parameter's value as the editor shows it, rounded to what the ear tells apart and with its
// unit: "2.50 s", "35 ms", "+3.0 dB", "+7 st", "64 %". The mode shows its name and the
// harmonic lock "on" or "off".
juce::String valueText(ParameterIndex index, float value);

// A value typed for a float parameter: a decimal number ("2.5", "+3", "-.5"), optionally
// followed by the parameter's unit in any case ("35 ms", "64%"). Held to the parameter's
// range; nothing for anything else, or for a parameter that is not a float.
std::optional<float> readTypedValue(ParameterIndex index, const juce::String& text);

} // namespace quellora
