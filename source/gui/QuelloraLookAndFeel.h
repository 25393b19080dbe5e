#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quellora
{

// Where a knob's arc lies in the area a slider draws itself in: the pointer, the value arc and
// the ghost marker all go round this circle.
struct KnobArc
{
    float centreX;
    float centreY;
    float radius;
};
KnobArc knobArcIn(juce::Rectangle<int> area) noexcept;

// The flat, dark look with one teal accent. Its drawing uses fixed colours: the colours a
// component carries are ignored, except a label's own background and text colours.
class QuelloraLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuelloraLookAndFeel();

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawComboBox(juce::Graphics& g, int width, int height, bool buttonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    void drawLabel(juce::Graphics& g, juce::Label& label) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuelloraLookAndFeel)
};

} // namespace quellora
