#pragma once

#include "gui/GhostMarker.h"
#include "gui/KnobValueDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace quellora
{

// A knob's rotary slider. A right-click (Ctrl-click on macOS) asks for the knob's menu and
// never moves the value.
class KnobSlider : public juce::Slider
{
public:
    std::function<void()> onContextMenu;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
};

// A rotary slider with its caption underneath. The editor sets the caption and binds the
// slider to its parameter through the attachment slot. Hovered or turned, the knob shows its
// value in the caption's place; its menu offers to type a value or go back to the default.
class QuelloraKnob : public juce::Component
{
public:
    QuelloraKnob();
    ~QuelloraKnob() override;

    void resized() override;

    // Shows this parameter's values; call once the caption is set and the slider bound.
    void showValuesOf(ParameterIndex index) { valueDisplay.showValuesOf(index); }
    // The ghost marker at a value of the slider's range, or none.
    void showGhostAt(std::optional<double> value) { ghost.showAt(value); }

    juce::PopupMenu createContextMenu();
    void beginValueEntry() { valueDisplay.beginValueEntry(); }

    KnobSlider slider;
    juce::Label label;
    GhostMarker ghost{slider};
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

private:
    KnobValueDisplay valueDisplay{*this, slider, label};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuelloraKnob)
};

} // namespace quellora
