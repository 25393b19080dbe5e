#pragma once

#include "core/ParameterTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace quellora
{

// Puts a knob's value with its unit in its caption's place, in the accent colour, while the
// pointer is over the knob or the knob is being turned; the caption comes back afterwards.
// It also lets a value be typed into the caption's place.
class KnobValueDisplay : private juce::MouseListener,
                         private juce::Slider::Listener,
                         private juce::Label::Listener
{
public:
    KnobValueDisplay(juce::Component& knob, juce::Slider& slider, juce::Label& label);
    ~KnobValueDisplay() override;

    // Shows the values of this parameter; the label's text now is the caption it comes back to.
    void showValuesOf(ParameterIndex index);

    // Opens a text field in the caption's place holding the current value. What is typed there
    // goes to the slider, and so to the parameter, as one whole gesture when the field closes;
    // text that does not read as a value changes nothing.
    void beginValueEntry();
    // Moves the slider to a value as one whole gesture, as a host records a turn of the knob.
    void setValueAsGesture(double value);

    bool isShowingValue() const noexcept { return showingValue; }

private:
    void mouseEnter(const juce::MouseEvent& e) override { followPointer(e); }
    void mouseExit(const juce::MouseEvent& e) override { followPointer(e); }
    void sliderValueChanged(juce::Slider*) override { refresh(); }
    void sliderDragStarted(juce::Slider*) override;
    void sliderDragEnded(juce::Slider*) override;
    void labelTextChanged(juce::Label*) override {}
    void editorHidden(juce::Label*, juce::TextEditor& editor) override;

    void followPointer(const juce::MouseEvent& e);
    void refresh();

    juce::Component& knob;
    juce::Slider& slider;
    juce::Label& label;
    std::optional<ParameterIndex> parameter;
    juce::String caption;
    juce::String textWhenEntryBegan;
    bool hovered = false;
    bool dragging = false;
    bool showingValue = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KnobValueDisplay)
};

} // namespace quellora
