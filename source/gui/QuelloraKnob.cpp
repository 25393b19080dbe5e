/*
 * Builds a knob from a rotary slider, a caption and a ghost marker laid over the slider.
 * KnobSlider keeps popup-menu clicks away from the slider's own handling and calls onContextMenu,
 * which the knob points at its menu; the menu's actions go through valueDisplay.
 */
#include "gui/QuelloraKnob.h"

#include "gui/Palette.h"

namespace quellora
{

// The other three handlers must filter the same way, or the slider would see parts of a gesture
// whose start it never got.
void KnobSlider::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::Slider::mouseDown(e);
    else if (onContextMenu != nullptr)
        onContextMenu();
}

void KnobSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::Slider::mouseDrag(e);
}

// On release the event still carries the button that was down, so the test works here too.
void KnobSlider::mouseUp(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::Slider::mouseUp(e);
}

// A plain double-click returns a slider to its default, which a right-button one must not do.
void KnobSlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::Slider::mouseDoubleClick(e);
}

QuelloraKnob::QuelloraKnob()
{
    slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // A 270 degree sweep from half past seven to half past four, without wrapping round.
    slider.setRotaryParameters(juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f,
                               true);
    slider.onContextMenu = [this]
    { createContextMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&label)); };

    label.setFont(palette::plainFont(10.0f));
    label.setJustificationType(juce::Justification::centredTop);
    label.setColour(juce::Label::textColourId, palette::secondaryText);
    label.setMinimumHorizontalScale(0.65f);
    // The field a value is typed into, in the caption's place.
    label.setColour(juce::Label::backgroundWhenEditingColourId, palette::raised);
    label.setColour(juce::Label::textWhenEditingColourId, palette::brightText);
    label.setColour(juce::Label::outlineWhenEditingColourId, palette::accent);

    addAndMakeVisible(slider);
    addAndMakeVisible(label);
    // Added after the slider so that it lies on top, and hidden at first.
    addChildComponent(ghost);
}

QuelloraKnob::~QuelloraKnob()
{
    // The attachment refers to the slider, so it goes first.
    attachment.reset();
}

void QuelloraKnob::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At 118 x 92 the caption takes the bottom 18 pixels and the slider gets 116 x 72. Under 18
    // pixels of height the caption takes everything and the slider's height is held at 0.
    const int caption = juce::jmin(h, 18);
    label.setBounds(0, h - caption, w, caption);
    slider.setBounds(1, 1, juce::jmax(w - 2, 0), juce::jmax(h - caption - 2, 0));
    ghost.setBounds(slider.getBounds());
}

juce::PopupMenu QuelloraKnob::createContextMenu()
{
    juce::PopupMenu menu;
    // The menu is shown asynchronously and can outlast the knob, so its actions check this pointer
    // first.
    const juce::Component::SafePointer<QuelloraKnob> safe(this);
    menu.addItem("Enter value...",
                 [safe]
                 {
                     if (safe != nullptr)
                         safe->beginValueEntry();
                 });
    menu.addItem("Reset to default",
                 [safe]
                 {
                     if (safe != nullptr)
                         safe->valueDisplay.setValueAsGesture(safe->slider.getDoubleClickReturnValue());
                 });
    return menu;
}

} // namespace quellora
