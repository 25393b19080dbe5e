// What the pointer brings up in a window on the virtual display: a knob's value with its unit
// in place of its caption while hovered or turned, and the selector's and toggle's tooltips.
#include "EditorFixture.h"
#include "support/HostLog.h"

#include "plugin/ValueText.h"

namespace quellora::testing
{
namespace
{

using Pointer = OnScreenEditorFixture;

constexpr juce::uint32 captionColour = 0xff7a7a7a;
// Red is 0x7f and green 0xb5, 54 apart, while the caption's grey has equal channels. hasAccentText
// tells the two apart by that gap.
constexpr juce::uint32 accentColour = 0xff7fb5b5;

// Text drawn in the accent colour leaves pixels greener than red; the grey caption never does.
bool hasAccentText(const juce::Image& window, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = window.getPixelAt(x, y);
            // The margin of 20 is well under the accent's gap of 54, so edge pixels that the text
            // covers only partly can still count, while a grey pixel with equal channels cannot.
            if (pixel.getGreen() > pixel.getRed() + 20)
                return true;
        }
    return false;
}

juce::Rectangle<int> captionArea(QuelloraKnob& knob)
{
    // The label's bounds are relative to the knob, so the knob's position is added to reach the
    // coordinates of its parent. The tests use the result both as a pointer target and as an area
    // of the rendered window.
    return knob.label.getBounds() + knob.getPosition();
}

bool samePixels(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Stops at the first pixel that differs. An empty area counts as the same.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// Knobs by the centre of their slider, with a value the host sets and the text it must show.
struct HoverCase
{
    juce::Point<int> centre;
    const char* parameterId;
    float value;
    const char* shown;
};
// Gain and pitch appear twice to cover signs and rounding: -0.04 dB rounds to zero and must lose
// its minus, and a whole number of semitones shows no decimals while -7.5 keeps one.
const HoverCase hoverCases[] = {
    {{75, 520}, "decayTime", 2.5f, "2.50 s"},     {{193, 520}, "preDelay", 35.0f, "35 ms"},
    {{1019, 520}, "outputGain", 3.0f, "+3.0 dB"}, {{1019, 520}, "outputGain", -0.04f, "0.0 dB"},
    {{461, 620}, "shimmerPitch", 7.0f, "+7 st"},  {{461, 620}, "shimmerPitch", -7.5f, "-7.5 st"},
    {{901, 520}, "wetDryMix", 64.0f, "64 %"},     {{639, 630}, "shimmerDecay", 1.25f, "1.25 x"},
    {{995, 630}, "modRate", 0.5f, "0.50 Hz"},
};

TEST_F(Pointer, AHoveredKnobShowsItsValueAndUnitAndTheCaptionComesBackOnExit)
{
    for (const auto& c : hoverCases)
    {
        setFromHost(c.parameterId, c.value);
        auto* knob = knobAt(c.centre.x, c.centre.y);
        ASSERT_NE(knob, nullptr) << c.parameterId;
        const auto caption = knob->label.getText();
        // Taken after the host has set the value, so the knob already stands where it will at the
        // end and only the hover can make the two pictures differ.
        const auto before = renderEditor();

        pointer->moveTo(c.centre);
        EXPECT_EQ(knob->label.getText(), c.shown) << c.parameterId;
        EXPECT_EQ(knob->label.findColour(juce::Label::textColourId).getARGB(), accentColour);
        EXPECT_EQ(knob->label.getFont().getHeight(), 10.0f);
        EXPECT_TRUE(hasAccentText(renderEditor(), captionArea(*knob))) << c.parameterId;

        // Onto the caption itself: still over the knob.
        pointer->moveTo(captionArea(*knob).getCentre());
        EXPECT_EQ(knob->label.getText(), c.shown) << c.parameterId;

        pointer->leave();
        EXPECT_EQ(knob->label.getText(), caption) << c.parameterId;
        EXPECT_EQ(knob->label.findColour(juce::Label::textColourId).getARGB(), captionColour);
        EXPECT_TRUE(samePixels(renderEditor(), before, knob->getBounds())) << c.parameterId;
    }
}

TEST_F(Pointer, TheShownValueFollowsTheHostAndMovesToTheNextKnob)
{
    auto* decay = knobAt(75, 520);
    auto* preDelay = knobAt(193, 520);
    pointer->moveTo({75, 520});
    // The pointer stays still here, so the new text has to come from the parameter change and not
    // from a mouse event.
    setFromHost("decayTime", 12.0f);
    EXPECT_EQ(decay->label.getText(), "12.00 s");

    pointer->moveTo({193, 520});
    EXPECT_EQ(decay->label.getText(), "decay");
    EXPECT_EQ(preDelay->label.getText(), "20 ms");
}

TEST_F(Pointer, DraggingShowsTheValueAsItChangesAsOneGesture)
{
    auto* knob = knobAt(75, 520);
    auto& decay = parameter("decayTime");
    // getValue gives the normalised 0 to 1 value; converting it puts the start in the parameter's
    // own unit.
    const float start = decay.convertFrom0to1(decay.getValue());
    const HostLog log(decay);

    pointer->press({75, 520});
    // Five moves of 10 pixels upwards. The text is compared with the parameter's value at that
    // moment, so the test does not depend on how far a pixel turns the knob.
    for (int y = 510; y >= 470; y -= 10)
    {
        pointer->dragTo({75, y});
        EXPECT_EQ(knob->label.getText(), valueText(decayTime, decay.convertFrom0to1(decay.getValue())));
    }
    EXPECT_GT(decay.convertFrom0to1(decay.getValue()), start);
    // A drag that ends away from the knob gives the caption back at once.
    pointer->dragTo({500, 300});
    // The pointer is off the knob but the button is still down, so the value must stay until the
    // release.
    EXPECT_NE(knob->label.getText(), "decay");
    pointer->release({500, 300});
    EXPECT_EQ(knob->label.getText(), "decay");
    // One drag counts as 2 here, its begin and its end; a drag split into several gestures would
    // count more.
    EXPECT_EQ(log.gestures, 2);
    EXPECT_GT(log.values, 0);
}

TEST_F(Pointer, DoubleClickStillResetsAndARightClickOpensAMenuWithoutMovingTheKnob)
{
    setFromHost("decayTime", 12.0f);
    auto& decay = parameter("decayTime");
    // Two clicks at one spot make the double click, which must take the knob from 12 back to 2.5.
    pointer->click({75, 520});
    pointer->click({75, 520});
    EXPECT_NEAR(decay.convertFrom0to1(decay.getValue()), 2.5f, 1e-4f);

    setFromHost("decayTime", 12.0f);
    // Created after the host's change to 12, so that change is not counted and zero means the
    // right button did nothing to the parameter.
    const HostLog log(decay);
    pointer->press({75, 520}, juce::ModifierKeys::rightButtonModifier);
    pointer->dragTo({75, 440});
    pointer->release({75, 440});
    EXPECT_EQ(log.values, 0);
    EXPECT_EQ(log.gestures, 0);
    // Returns true only if a menu was open, so this both proves the menu came up and closes it
    // before the next test.
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F(Pointer, HoveringAModeSegmentShowsItsTooltipAndAKnobShowsNone)
{
    auto* tooltips = findChildOfType<juce::TooltipWindow>(*editor);
    ASSERT_NE(tooltips, nullptr);
    auto* segment = componentAt<juce::TextButton>(*editor, 899, 22);
    ASSERT_NE(segment, nullptr);

    pointer->moveTo({899, 22});
    // A tooltip appears after a delay, so messages are pumped until it shows, for 5 seconds at
    // most.
    EXPECT_TRUE(pumpUntil([&] { return tooltips->isVisible(); }, 5000));
    EXPECT_EQ(tooltips->getTipFor(*segment), segment->getTooltip());
    EXPECT_TRUE(tooltips->getBounds().intersects(editor->getLocalBounds()));

    pointer->moveTo({75, 520});
    EXPECT_TRUE(pumpUntil([&] { return !tooltips->isVisible(); }, 5000));
}

} // namespace
} // namespace quellora::testing
