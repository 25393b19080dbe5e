#pragma once

#include "analysis/AnalysisModes.h"
#include "core/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace quellora
{

// The "Analysis Mode" choice's names, in the order of the mode table.
inline constexpr auto analysisModeNames = []
{
    std::array<const char*, analysisModes.size()> names{};
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = analysisModes[i].name;
    return names;
}();

// One parameter's value in its own unit (seconds, percent, the choice index, 0 or 1).
struct ParameterValue
{
    ParameterIndex index;
    float value;
};

// Position of a parameter ID in the table, or -1 when the ID is unknown.
int findParameterIndex(const juce::String& id);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace quellora
