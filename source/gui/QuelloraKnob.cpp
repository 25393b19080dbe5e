#include "gui/QuelloraKnob.h"

#include "gui/Palette.h"

namespace quellora
{

QuelloraKnob::QuelloraKnob()
{
    slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // A 270 degree sweep from half past seven to half past four, without wrapping round.
    slider.setRotaryParameters(juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f,
                               true);

    label.setFont(palette::plainFont(10.0f));
    label.setJustificationType(juce::Justification::centredTop);
    label.setColour(juce::Label::textColourId, palette::secondaryText);
    label.setMinimumHorizontalScale(0.65f);

    addAndMakeVisible(slider);
    addAndMakeVisible(label);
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
    const int caption = juce::jmin(h, 18);
    label.setBounds(0, h - caption, w, caption);
    slider.setBounds(1, 1, juce::jmax(w - 2, 0), juce::jmax(h - caption - 2, 0));
}

} // namespace quellora
