#pragma once

#include "analysis/AnalysisModes.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace quellora
{

// Four segment buttons for the analysis mode. Choosing a mode only sets the parameter;
// the next analysis uses it.
class ModeSelector : public juce::Component, private juce::Button::Listener
{
public:
    ModeSelector();
    ~ModeSelector() override;

    void attachToParameter(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);
    void refreshFromParameter();

    void resized() override;

private:
    void buttonClicked(juce::Button* clicked) override;
    void showSelected(int index);

    std::array<juce::TextButton, numAnalysisModes> buttons;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModeSelector)
};

} // namespace quellora
