/*
 * Turns the rows of parameterTable into JUCE parameters and finds a row by its ID. The layout is
 * filled in the table's order, which makes a parameter's index in the processor equal to its table
 * index; EditHistory relies on that.
 */
#include "plugin/Parameters.h"

namespace quellora
{

int findParameterIndex(const juce::String& id)
{
    // The match is exact, including case. Callers must test for -1 before using the result as an
    // array index.
    for (size_t i = 0; i < parameterTable.size(); ++i)
        if (id == parameterTable[i].id)
            return (int)i;
    return -1;
}

static std::unique_ptr<juce::RangedAudioParameter> makeParameter(const ParameterSpec& spec)
{
    const juce::ParameterID id{spec.id};
    switch (spec.kind)
    {
        // A parameter of this kind gets the analysis modes as its choices, so a second one would
        // need a list of its own.
        case ParameterKind::choice:
        {
            juce::StringArray choices;
            for (auto* name : analysisModeNames)
                choices.add(name);
            return std::make_unique<juce::AudioParameterChoice>(id, spec.name, choices,
                                                                (int)spec.defaultValue);
        }
        case ParameterKind::boolean:
            return std::make_unique<juce::AudioParameterBool>(id, spec.name, spec.defaultValue >= 0.5f);
        // Leaves the switch for the shared return below. With no default label, a compiler can
        // warn about a kind added later but not handled here.
        case ParameterKind::floating:
            break;
    }
    return std::make_unique<juce::AudioParameterFloat>(
        id, spec.name, juce::NormalisableRange<float>(spec.minimum, spec.maximum, spec.interval, spec.skew),
        spec.defaultValue, juce::AudioParameterFloatAttributes().withLabel(spec.label));
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& spec : parameterTable)
        layout.add(makeParameter(spec));
    return layout;
}

} // namespace quellora
