// The look and feel draws buttons and knobs with fixed colours whatever the component says.
#include "EditorFixture.h"

#include "gui/QuelloraLookAndFeel.h"

namespace quellora::testing
{
namespace
{

constexpr juce::uint32 underneath = 0xff101010;

TEST(LookAndFeel, ButtonFillFollowsToggleThenPressedThenHover)
{
    struct Case
    {
        bool toggled;
        bool down;
        bool highlighted;
        juce::uint32 fill;
        juce::uint32 outline;
    };
    const auto toggledFill = juce::Colour(underneath).overlaidWith(juce::Colour(0x337fb5b5)).getARGB();
    const Case cases[] = {
        {false, false, false, underneath, 0xff3a3a3a}, // idle: no fill at all
        {false, false, true, 0xff2d2d2d, 0xff3a3a3a},  {false, true, true, 0xff3c3c3c, 0xff3a3a3a},
        {true, true, true, toggledFill, 0xff7fb5b5}, // toggled wins over pressed
        {true, false, false, toggledFill, 0xff7fb5b5},
    };

    QuelloraLookAndFeel lookAndFeel;
    juce::TextButton button("x");
    button.setSize(80, 26);
    // The button's own colours have no visible effect.
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::red);
    for (const auto& c : cases)
    {
        button.setToggleState(c.toggled, juce::dontSendNotification);
        juce::Image image(juce::Image::ARGB, 80, 26, false);
        image.clear(image.getBounds(), juce::Colour(underneath));
        {
            juce::Graphics g(image);
            lookAndFeel.drawButtonBackground(g, button, juce::Colours::red, c.highlighted, c.down);
        }
        EXPECT_TRUE(nearlyEqual(pixelAt(image, 40, 13), c.fill)) << c.toggled << c.down << c.highlighted;
        EXPECT_TRUE(nearlyEqual(pixelAt(image, 0, 13), c.outline)) << c.toggled << c.down << c.highlighted;
    }
}

TEST(LookAndFeel, KnobAtZeroShowsTrackBodyAndPointerAtTheStart)
{
    QuelloraLookAndFeel lookAndFeel;
    QuelloraKnob knob;
    knob.setLookAndFeel(&lookAndFeel);
    knob.slider.setRange(0.0, 1.0);
    knob.slider.setValue(0.0);
    knob.setSize(118, 92);
    const auto image = render(knob.slider);
    knob.setLookAndFeel(nullptr);

    // 116 x 72 slider: centre (58, 36), track radius 32, body radius 28.
    EXPECT_EQ(pixelAt(image, 58, 36), 0xff2d2d2du);
    EXPECT_EQ(pixelAt(image, 58, 4), 0xff3a3a3au); // the track at twelve o'clock, no value arc
    // The pointer runs towards half past seven, not towards half past four.
    EXPECT_NE(pixelAt(image, 58 - 8, 36 + 8), 0xff2d2d2du);
    EXPECT_EQ(pixelAt(image, 58 + 8, 36 + 8), 0xff2d2d2du);
}

} // namespace
} // namespace quellora::testing
