// The knobs, the harmonic-lock toggle and the mode selector move their parameters and
// follow the host, through the real processor's parameter tree.
#include "EditorFixture.h"
#include "support/HostLog.h"

namespace quellora::testing
{
namespace
{

using Controls = EditorFixture;

// Button::triggerClick only posts the click as a message, so the queue has to be pumped before a
// test can look at what the click did.
void click(juce::Button& button)
{
    button.triggerClick();
    pumpMessages();
}

// Each knob by where it sits on screen, with the parameter it must be bound to.
struct KnobCase
{
    // The point is in window coordinates and must hit the slider itself: componentAt casts the
    // deepest component there and gives null for one of another type.
    int x;
    int y;
    const char* caption;
    const char* parameterId;
};
constexpr KnobCase knobCases[] = {
    {75, 520, "decay", "decayTime"},         {193, 520, "pre-dly", "preDelay"},
    {311, 520, "e.refl", "earlyReflMix"},    {429, 520, "diffusion", "diffusion"},
    {547, 520, "width", "stereoWidth"},      {665, 520, "hf damp", "hfDamping"},
    {783, 520, "lf damp", "lfDamping"},      {901, 520, "wet", "wetDryMix"},
    {1019, 520, "out gain", "outputGain"},   {105, 630, "influence", "imageInfluence"},
    {283, 630, "shimmer", "shimmerAmount"},  {461, 620, "shm pitch", "shimmerPitch"},
    {639, 630, "shm decay", "shimmerDecay"}, {817, 630, "mod depth", "modDepth"},
    {995, 630, "mod rate", "modRate"},
};

TEST_F(Controls, EveryKnobMovesItsParameterAndFollowsTheHost)
{
    for (const auto& c : knobCases)
    {
        auto* slider = componentAt<juce::Slider>(*editor, c.x, c.y);
        ASSERT_NE(slider, nullptr) << c.caption;
        auto* knob = dynamic_cast<QuelloraKnob*>(slider->getParentComponent());
        ASSERT_NE(knob, nullptr) << c.caption;
        EXPECT_EQ(knob->label.getText(), c.caption);

        auto& p = parameter(c.parameterId);
        const auto range = p.getNormalisableRange();
        // The ends of the range are floats, which convert to double exactly, so these two checks
        // need no tolerance.
        EXPECT_DOUBLE_EQ(slider->getMinimum(), range.start) << c.caption;
        EXPECT_DOUBLE_EQ(slider->getMaximum(), range.end) << c.caption;
        // getDefaultValue is normalised to 0..1 while the slider shows plain units, hence the
        // conversion.
        EXPECT_NEAR(slider->getValue(), p.convertFrom0to1(p.getDefaultValue()), 1e-4) << c.caption;

        // The user turns the knob to three quarters of its sweep.
        const float userValue = range.snapToLegalValue(range.convertFrom0to1(0.75f));
        // Synchronous notification runs the slider's listeners before setValue returns, so the
        // parameter can be read at once without pumping messages. The value was snapped to a legal
        // step first, because rounding on the way could otherwise break the comparison.
        slider->setValue(userValue, juce::sendNotificationSync);
        EXPECT_NEAR(p.convertFrom0to1(p.getValue()), userValue, 1e-3) << c.caption;

        // The host moves it to a quarter.
        const float hostValue = range.snapToLegalValue(range.convertFrom0to1(0.25f));
        setFromHost(c.parameterId, hostValue);
        EXPECT_NEAR(slider->getValue(), hostValue, 1e-3) << c.caption;
    }
}

// Two buttons show one parameter: FREE is lit at 0 and TUNED at 1. After each change at least the
// newly chosen button is checked, whether the change came from a click or from the host.
TEST_F(Controls, HarmonicLockToggleSetsTheParameterAndFollowsTheHost)
{
    auto* freeButton = componentAt<juce::TextButton>(*editor, 441, 677);
    auto* tunedButton = componentAt<juce::TextButton>(*editor, 481, 677);
    ASSERT_NE(freeButton, nullptr);
    ASSERT_NE(tunedButton, nullptr);
    EXPECT_EQ(freeButton->getButtonText(), "FREE");
    EXPECT_EQ(tunedButton->getButtonText(), "TUNED");
    EXPECT_TRUE(freeButton->getToggleState());
    EXPECT_FALSE(tunedButton->getToggleState());

    auto& lock = parameter("shimmerHarmonicLock");
    click(*tunedButton);
    EXPECT_EQ(lock.getValue(), 1.0f);
    EXPECT_TRUE(tunedButton->getToggleState());
    EXPECT_FALSE(freeButton->getToggleState());

    {
        // Clicking the segment that is already on sends the host nothing.
        const HostLog log(lock);
        // The log is created after the first click, so its counts belong to this second click
        // alone.
        click(*tunedButton);
        EXPECT_EQ(log.values, 0);
        EXPECT_EQ(log.gestures, 0);
        EXPECT_TRUE(tunedButton->getToggleState());
    }

    setFromHost("shimmerHarmonicLock", 0.0f);
    EXPECT_TRUE(freeButton->getToggleState());
    EXPECT_FALSE(tunedButton->getToggleState());
    setFromHost("shimmerHarmonicLock", 1.0f);
    EXPECT_TRUE(tunedButton->getToggleState());
}

// A complete gesture counts as two gesture events, its beginning and its end, with the single
// value change belonging to it.
TEST_F(Controls, ToggleClickIsOneCompleteGesture)
{
    auto& lock = parameter("shimmerHarmonicLock");
    const HostLog log(lock);
    click(*componentAt<juce::TextButton>(*editor, 481, 677));
    EXPECT_EQ(log.values, 1);
    EXPECT_EQ(log.gestures, 2);
}

// The four segments by where they sit on screen.
constexpr int segmentX[] = {788 + 37, 788 + 111, 788 + 185, 788 + 259};
// Together with segmentX this gives the points 825, 899, 973 and 1047: steps of 74 pixels, with
// half a step between 788 and the first.
constexpr int segmentY = 22;

TEST_F(Controls, ModeSelectorSetsTheModeWithoutStartingAnAnalysis)
{
    auto& mode = parameter("analysisMode");
    // No index repeats the one before it and 0 comes last, so a click never lands on the segment
    // chosen just before, which would change nothing.
    for (int i : {2, 1, 3, 0})
    {
        auto* segment = componentAt<juce::TextButton>(*editor, segmentX[i], segmentY);
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(segment->getButtonText(), analysisModeNames[(size_t)i]);
        click(*segment);
        // The parameter holds a normalised value: mode 2 of 0..3 is stored as about 0.667 and
        // converts back to about 2. Rounding removes the float error before the comparison with
        // the index.
        EXPECT_EQ(juce::roundToInt(mode.convertFrom0to1(mode.getValue())), i);
        // Looks at all four segments after each click, so one that stayed lit beside the new
        // choice would fail too.
        for (int j = 0; j < numAnalysisModes; ++j)
            EXPECT_EQ(componentAt<juce::Button>(*editor, segmentX[j], segmentY)->getToggleState(), i == j);
    }
    EXPECT_FALSE(processor.activity().analysing);
}

TEST_F(Controls, ClickingTheSelectedSegmentChangesNothing)
{
    setFromHost("analysisMode", 2.0f);
    auto& mode = parameter("analysisMode");
    const float before = mode.getValue();
    // The log starts only after setFromHost has finished, otherwise the host's own change to mode
    // 2 would be counted.
    const HostLog log(mode);
    auto* selected = componentAt<juce::TextButton>(*editor, segmentX[2], segmentY);
    click(*selected);
    EXPECT_EQ(mode.getValue(), before);
    EXPECT_EQ(log.values, 0);
    EXPECT_EQ(log.gestures, 0);
    EXPECT_TRUE(selected->getToggleState());
}

// The selector is checked straight after the host's change, once messages are pumped; the mode
// label is read only after a timer tick.
TEST_F(Controls, HostModeChangeMovesSelectorAtOnceAndLabelWithTheTick)
{
    setFromHost("analysisMode", 3.0f);
    EXPECT_TRUE(componentAt<juce::Button>(*editor, segmentX[3], segmentY)->getToggleState());
    EXPECT_FALSE(componentAt<juce::Button>(*editor, segmentX[0], segmentY)->getToggleState());
    editor->timerCallback();
    EXPECT_EQ(modeText(), "Textural");
    EXPECT_FALSE(processor.activity().analysing);
}

TEST_F(Controls, ANewEditorShowsTheCurrentParameterValues)
{
    setFromHost("analysisMode", 1.0f);
    setFromHost("shimmerHarmonicLock", 1.0f);
    // Without this reset openEditor would build the new editor before the assignment destroyed the
    // old one, and both would be attached to the processor for a moment. The parameters live in
    // the processor and outlast either editor.
    editor.reset();
    openEditor();
    EXPECT_TRUE(componentAt<juce::Button>(*editor, segmentX[1], segmentY)->getToggleState());
    EXPECT_TRUE(componentAt<juce::Button>(*editor, 481, 677)->getToggleState());
    editor->timerCallback();
    EXPECT_EQ(modeText(), "Structural");
}

TEST_F(Controls, SegmentsAndToggleSayWhatTheyAreInTheirTooltips)
{
    juce::StringArray modeTips;
    for (int i = 0; i < numAnalysisModes; ++i)
    {
        const auto tip = componentAt<juce::TextButton>(*editor, segmentX[i], segmentY)->getTooltip();
        EXPECT_TRUE(tip.startsWith(juce::String(analysisModeNames[(size_t)i]) + " mode listens to ")) << tip;
        EXPECT_TRUE(tip.contains("ANALYSE")) << tip;
        // Repeated tips are not added, so a final size of four proves that each mode has its own
        // text.
        modeTips.addIfNotAlreadyThere(tip);
    }
    EXPECT_EQ(modeTips.size(), numAnalysisModes);

    EXPECT_EQ(componentAt<juce::TextButton>(*editor, 441, 677)->getTooltip(),
              "Harmonic lock off: the shimmer shifts its pitch by exactly the interval set");
    EXPECT_EQ(componentAt<juce::TextButton>(*editor, 481, 677)->getTooltip(),
              "Harmonic lock on: the shimmer's interval snaps to the nearest consonant one");
}

TEST(Knob, GivesTheCaptionItsStripAndTheSliderTheRest)
{
    struct Case
    {
        int width;
        int height;
        juce::Rectangle<int> slider;
        juce::Rectangle<int> label;
    };
    // The caption takes the bottom 18 rows and the slider the rest, less one pixel on each side.
    // For 118 x 92 the caption starts at 92 - 18 = 74 and the slider is 116 x 72. At a height of
    // 12 the caption takes everything and the slider's height stops at 0 instead of going
    // negative.
    const Case cases[] = {
        {118, 92, {1, 1, 116, 72}, {0, 74, 118, 18}},
        {178, 76, {1, 1, 176, 56}, {0, 58, 178, 18}},
        {50, 12, {1, 1, 48, 0}, {0, 0, 50, 12}},
    };
    for (const auto& c : cases)
    {
        QuelloraKnob knob;
        // setSize lays out the children before it returns, so the bounds can be read without a
        // window or messages.
        knob.setSize(c.width, c.height);
        EXPECT_EQ(knob.slider.getBounds(), c.slider);
        EXPECT_EQ(knob.label.getBounds(), c.label);
    }
}

} // namespace
} // namespace quellora::testing
