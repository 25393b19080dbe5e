/*
 * Draws the window's buttons, menus, combo boxes, labels and knobs in a flat dark style. The
 * constructor fills in colour ids for the parts JUCE paints itself, while the overrides here
 * mostly take fixed palette colours. Knob geometry comes from knobArcIn alone, so that anything
 * else drawn on a knob's arc can use the same circle.
 */
#include "gui/QuelloraLookAndFeel.h"

#include "gui/Palette.h"

#include <cmath>

namespace quellora
{

namespace
{
// Local bounds pulled in by half a pixel, so that 1-pixel outlines fall on whole pixels.
juce::Rectangle<float> outlineArea(int width, int height)
{
    // An 88 x 26 button gives a right edge of 0.5 + 87 = 87.5, so a 1-pixel stroke covers exactly
    // the last pixel column. A size of 0 gives an empty area, not a negative one.
    return {0.5f, 0.5f, (float)juce::jmax(width - 1, 0), (float)juce::jmax(height - 1, 0)};
}

constexpr float cornerSize = 3.0f;
} // namespace

// The radius is half the shorter side less 4 pixels, which leaves room for the arc's stroke. An
// area of 116 x 72 at the origin has its centre at (58, 36) and a radius of 36 - 4 = 32.
KnobArc knobArcIn(juce::Rectangle<int> area) noexcept
{
    return {(float)area.getX() + (float)area.getWidth() * 0.5f,
            (float)area.getY() + (float)area.getHeight() * 0.5f,
            (float)juce::jmin(area.getWidth(), area.getHeight()) * 0.5f - 4.0f};
}

QuelloraLookAndFeel::QuelloraLookAndFeel()
{
    // What the framework draws with its own code under this look and feel.
    const std::pair<int, juce::uint32> colours[] = {
        {juce::ResizableWindow::backgroundColourId, 0xff1a1a1a},
        {juce::Slider::rotarySliderFillColourId, 0xff7fb5b5},
        {juce::Slider::rotarySliderOutlineColourId, 0xff3a3a3a},
        {juce::Slider::thumbColourId, 0xff7fb5b5},
        {juce::Label::textColourId, 0xff7a7a7a},
        {juce::TextButton::buttonColourId, 0xff1a1a1a},
        {juce::TextButton::buttonOnColourId, 0xff7fb5b5},
        {juce::TextButton::textColourOffId, 0xff7a7a7a},
        {juce::TextButton::textColourOnId, 0xff7fb5b5},
        {juce::ComboBox::backgroundColourId, 0xff2d2d2d},
        {juce::ComboBox::textColourId, 0xffd5d5d5},
        {juce::ComboBox::outlineColourId, 0xff3a3a3a},
        {juce::PopupMenu::backgroundColourId, 0xff2d2d2d},
        {juce::PopupMenu::textColourId, 0xffd5d5d5},
        {juce::PopupMenu::highlightedBackgroundColourId, 0x337fb5b5},
        {juce::PopupMenu::highlightedTextColourId, 0xff7fb5b5},
        {juce::ScrollBar::thumbColourId, 0xff7fb5b5},
        {juce::TooltipWindow::backgroundColourId, 0xff2d2d2d},
        {juce::TooltipWindow::textColourId, 0xffd5d5d5},
        {juce::TooltipWindow::outlineColourId, 0xff3a3a3a},
    };
    // The values are ARGB: 0x337fb5b5 is the teal at 0x33 of 0xff, or 20 % opacity.
    for (const auto& [id, argb] : colours)
        setColour(id, juce::Colour(argb));
}

void QuelloraLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool highlighted, bool down)
{
    const auto area = outlineArea(button.getWidth(), button.getHeight());
    const bool on = button.getToggleState();

    // The toggle state wins over pressed and hovered.
    auto fill = juce::Colours::transparentBlack;
    // A translucent tint, so the window's background shows through. With no state set the fill
    // stays transparent and only the outline is seen.
    if (on)
        fill = juce::Colour(0x337fb5b5);
    else if (down)
        fill = palette::pressed;
    else if (highlighted)
        fill = palette::raised;

    g.setColour(fill);
    g.fillRoundedRectangle(area, cornerSize);
    g.setColour(on ? palette::accent : palette::line);
    g.drawRoundedRectangle(area, cornerSize, 1.0f);
}

void QuelloraLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The text is 12 pixels high at most and shrinks with low buttons: 26 pixels of height give
    // 12, 15 give 11.
    g.setFont(palette::plainFont((float)juce::jmin(button.getHeight() - 4, 12)));
    g.setColour(button.getToggleState() ? palette::accent : palette::secondaryText);
    g.drawFittedText(button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(),
                     juce::Justification::centred, 1);
}

void QuelloraLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.setColour(palette::raised);
    g.fillRect(0, 0, width, height);
    g.setColour(palette::line);
    g.drawRect(0, 0, width, height, 1);
}

// Draws only the box and its outline; the button area passed in is not used, so no arrow appears.
void QuelloraLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox&)
{
    g.setColour(palette::raised);
    g.fillRoundedRectangle(0.0f, 0.0f, (float)width, (float)height, cornerSize);
    g.setColour(palette::line);
    g.drawRoundedRectangle(outlineArea(width, height), cornerSize, 1.0f);
}

void QuelloraLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    g.fillAll(label.findColour(juce::Label::backgroundColourId));
    // During editing the label's text editor shows the text, and drawing it here as well would
    // double it.
    if (label.isBeingEdited())
        return;

    // Only the height is taken from the label's font; typeface and style stay the context's.
    const float fontHeight = label.getFont().getHeight();
    g.setFont(fontHeight);
    g.setColour(label.findColour(juce::Label::textColourId));

    const auto textArea = label.getBorderSize().subtractedFrom(label.getLocalBounds());
    // As many whole lines as fit, but at least one: with a 10-pixel font, 16 pixels of height give
    // 1 line and 31 give 3.
    const int maxLines = juce::jmax(1, (int)((float)textArea.getHeight() / fontHeight));
    g.drawFittedText(label.getText(), textArea, label.getJustificationType(), maxLines,
                     label.getMinimumHorizontalScale());
}

// sliderPos is the value's share of the sweep, from 0 to 1. The layers go from back to front: full
// track, value arc, body, pointer.
void QuelloraLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                           juce::Slider&)
{
    const auto geometry = knobArcIn({x, y, width, height});
    const float cx = geometry.centreX;
    const float cy = geometry.centreY;
    const float radius = geometry.radius;
    const juce::PathStrokeType stroke(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    const auto strokeArc = [&](float endAngle, juce::Colour colour)
    {
        juce::Path arc;
        // The final true starts a new sub-path, so no line is drawn to the arc from elsewhere.
        arc.addCentredArc(cx, cy, radius, radius, 0.0f, rotaryStartAngle, endAngle, true);
        g.setColour(colour);
        g.strokePath(arc, stroke);
    };

    strokeArc(rotaryEndAngle, palette::line);
    // With the knob's sweep from 1.25 pi to 2.75 pi, a position of 0.5 gives 2 pi, which is
    // straight up.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    strokeArc(angle, palette::accent);

    // The body stays 4 pixels inside the arc, so the value arc remains visible round it: radius 32
    // gives a body of 28.
    const float body = radius - 4.0f;
    g.setColour(palette::raised);
    g.fillEllipse(cx - body, cy - body, 2.0f * body, 2.0f * body);

    // Angles run clockwise from twelve o'clock and y grows downwards, hence x takes the sine and y
    // the negated cosine. At 2 pi with a body of 28, the pointer runs from 5.6 to 25.2 pixels
    // above the centre.
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    g.setColour(palette::accent);
    g.drawLine(cx + 0.2f * body * s, cy - 0.2f * body * c, cx + 0.9f * body * s, cy - 0.9f * body * c, 1.5f);
}

} // namespace quellora
