#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quellora
{

// A rotary slider with its caption underneath. The editor sets the caption and binds the
// slider to its parameter through the attachment slot.
class QuelloraKnob : public juce::Component
{
public:
    QuelloraKnob();
    ~QuelloraKnob() override;

    void resized() override;

    juce::Slider slider;
    juce::Label label;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuelloraKnob)
};

} // namespace quellora
