// A value typed into a knob's caption through its menu reaches the parameter as one whole
// gesture; what does not read as a value, or is escaped, changes nothing.
#include "EditorFixture.h"
#include "support/HostLog.h"

namespace quellora::testing
{
namespace
{

using ValueEntry = OnScreenEditorFixture;

// Runs the item of the knob's own menu that carries this text.
void chooseMenuItem(QuelloraKnob& knob, const juce::String& text)
{
    // The menu stays in a named local because the iterator keeps reading from it; a temporary
    // would be gone before the first item is looked at.
    const auto menu = knob.createContextMenu();
    for (juce::PopupMenu::MenuItemIterator items(menu); items.next();)
        if (items.getItem().text == text)
        {
            // Calling the action directly runs the choice at once, without a menu window or a
            // mouse. A text that matches no item records a failure but does not stop the calling
            // test.
            items.getItem().action();
            return;
        }
    ADD_FAILURE() << "no menu item " << text;
}

void press(juce::TextEditor& field, int keyCode)
{
    // The key goes straight to the field, so no keyboard focus is needed. Return and Escape both
    // close the field, so a caller must not touch its pointer afterwards and asks the label again
    // instead.
    field.keyPressed(juce::KeyPress(keyCode));
    pumpMessages();
}

struct EntryCase
{
    juce::Point<int> centre;
    const char* parameterId;
    const char* typed;
    std::optional<float> expected; // none: the value must stay as it was
};
// All rows run on the same editor, so a refused entry must keep what an earlier row left: "fast"
// finds decayTime at the 3.2 set by the first row. "12 Hz" is a readable number above the range
// and lands on 10, while "35 ms" is accepted by preDelay and refused by diffusion.
const EntryCase entryCases[] = {
    {{75, 520}, "decayTime", "3.2 s", 3.2f},          {{1019, 520}, "outputGain", "-6", -6.0f},
    {{193, 520}, "preDelay", "35ms", 35.0f},          {{995, 630}, "modRate", "12 Hz", 10.0f},
    {{429, 520}, "diffusion", "35 ms", std::nullopt}, {{75, 520}, "decayTime", "fast", std::nullopt},
    {{461, 620}, "shimmerPitch", "+7", 7.0f},         {{901, 520}, "wetDryMix", "", std::nullopt},
};

TEST_F(ValueEntry, ATypedValueSetsTheParameterAsOneGesture)
{
    for (const auto& c : entryCases)
    {
        auto* knob = knobAt(c.centre.x, c.centre.y);
        ASSERT_NE(knob, nullptr) << c.parameterId;
        auto& p = parameter(c.parameterId);
        const float before = p.convertFrom0to1(p.getValue());
        // Taken before the menu item runs, because opening the field swaps the caption for the
        // current value.
        const auto caption = knob->label.getText();
        const HostLog log(p);

        chooseMenuItem(*knob, "Enter value...");
        auto* field = knob->label.getCurrentTextEditor();
        ASSERT_NE(field, nullptr) << c.parameterId;
        EXPECT_EQ(field->getText(), knob->label.getText()) << "the field starts from the value shown";
        // The false suppresses the change notification, so the text can only take effect through
        // the Return key below.
        field->setText(c.typed, false);
        press(*field, juce::KeyPress::returnKey);

        EXPECT_EQ(knob->label.getCurrentTextEditor(), nullptr);
        EXPECT_EQ(knob->label.getText(), caption) << c.parameterId;
        if (!c.expected.has_value())
        {
            EXPECT_EQ(p.convertFrom0to1(p.getValue()), before) << c.typed;
            EXPECT_EQ(log.values + log.gestures, 0) << c.typed;
        }
        else
        {
            EXPECT_NEAR(p.convertFrom0to1(p.getValue()), *c.expected, 1e-4f) << c.typed;
            // The begin and the end of a gesture are counted separately, so 2 means a single
            // complete gesture.
            EXPECT_EQ(log.gestures, 2) << c.typed;
        }
    }
}

TEST_F(ValueEntry, EscapeOrAnUntouchedFieldKeepsTheExactValue)
{
    // 2.504 s shows as "2.50 s"; confirming that text unchanged must not round the value.
    setFromHost("decayTime", 2.504f);
    auto& decay = parameter("decayTime");
    const float before = decay.getValue();
    auto* knob = knobAt(75, 520);
    // Created after setFromHost, so that change is not in the counts and the zero below covers
    // only the two visits to the field.
    const HostLog log(decay);

    chooseMenuItem(*knob, "Enter value...");
    press(*knob->label.getCurrentTextEditor(), juce::KeyPress::returnKey);
    chooseMenuItem(*knob, "Enter value...");
    knob->label.getCurrentTextEditor()->setText("9 s", false);
    press(*knob->label.getCurrentTextEditor(), juce::KeyPress::escapeKey);

    EXPECT_EQ(knob->label.getCurrentTextEditor(), nullptr);
    // Compared without a tolerance: a value read back from the shown text would be 2.50 instead of
    // 2.504 and fail here.
    EXPECT_EQ(decay.getValue(), before);
    EXPECT_EQ(log.values + log.gestures, 0);
    EXPECT_EQ(knob->label.getText(), "decay");
}

TEST_F(ValueEntry, TheMenuResetsToTheDefaultAsOneGesture)
{
    // Starts away from the default of 0, so that the reset has something to change.
    setFromHost("outputGain", 6.0f);
    auto& gain = parameter("outputGain");
    const HostLog log(gain);
    chooseMenuItem(*knobAt(1019, 520), "Reset to default");
    EXPECT_NEAR(gain.convertFrom0to1(gain.getValue()), 0.0f, 1e-4f);
    EXPECT_EQ(log.gestures, 2);
}

} // namespace
} // namespace quellora::testing
