#include "gui/KnobValueDisplay.h"

#include "gui/Palette.h"
#include "plugin/ValueText.h"

namespace quellora
{

KnobValueDisplay::KnobValueDisplay(juce::Component& k, juce::Slider& s, juce::Label& l)
    : knob(k), slider(s), label(l)
{
    knob.addMouseListener(this, true);
    slider.addListener(this);
    label.addListener(this);
}

KnobValueDisplay::~KnobValueDisplay()
{
    label.removeListener(this);
    slider.removeListener(this);
    knob.removeMouseListener(this);
}

void KnobValueDisplay::showValuesOf(ParameterIndex index)
{
    parameter = index;
    caption = label.getText();
    refresh();
}

void KnobValueDisplay::sliderDragStarted(juce::Slider*)
{
    dragging = true;
    refresh();
}

// A drag that ended away from the knob is followed by the pointer's exit from it.
void KnobValueDisplay::sliderDragEnded(juce::Slider*)
{
    dragging = false;
    refresh();
}

// The component the pointer is over now, rather than the one the event is for: a pointer
// moving from the slider onto the caption stays over the knob, one taken by a menu leaves it.
void KnobValueDisplay::followPointer(const juce::MouseEvent& e)
{
    auto* under = e.source.getComponentUnderMouse();
    hovered = under == &knob || knob.isParentOf(under);
    refresh();
}

void KnobValueDisplay::refresh()
{
    // Until it knows its parameter the label is the editor's alone.
    if (!parameter.has_value() || label.isBeingEdited())
        return;

    showingValue = hovered || dragging;
    label.setText(showingValue ? valueText(*parameter, (float)slider.getValue()) : caption,
                  juce::dontSendNotification);
    label.setColour(juce::Label::textColourId, showingValue ? palette::accent : palette::secondaryText);
}

void KnobValueDisplay::beginValueEntry()
{
    if (!parameter.has_value() || label.isBeingEdited())
        return;
    textWhenEntryBegan = valueText(*parameter, (float)slider.getValue());
    label.setText(textWhenEntryBegan, juce::dontSendNotification);
    label.showEditor();
}

void KnobValueDisplay::setValueAsGesture(double value)
{
    const juce::Slider::ScopedDragNotification gesture(slider);
    slider.setValue(value, juce::sendNotificationSync);
}

void KnobValueDisplay::editorHidden(juce::Label*, juce::TextEditor& editor)
{
    // Escape puts the starting text back, so an unchanged text is no entry at all, and the
    // value keeps the precision the rounded text would lose.
    const auto typed = editor.getText();
    if (parameter.has_value() && typed != textWhenEntryBegan)
        if (const auto value = readTypedValue(*parameter, typed))
            setValueAsGesture(*value);
    refresh();
}

} // namespace quellora
