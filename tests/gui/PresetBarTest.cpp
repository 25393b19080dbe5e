// The preset bar in the real editor (factory bank, user presets in a folder of the test's own,
// the arrows, the status line) and the undo keys, under a real window.
#include "EditorFixture.h"

#include "gui/PresetBar.h"
#include "plugin/FactoryPresets.h"

namespace quellora::testing
{
namespace
{

// Takes the fixture as its base so the same helpers serve both the plain editor and the one in a
// real window. The base is a template parameter, so its members have to be named through Base::.
template <typename Base> struct PresetBarOn : Base
{
    void SetUp() override
    {
        // Must come first: the lines below already use the base's editor and temporary folder.
        Base::SetUp();
        auto& editor = Base::editor;
        bar = findChildOfType<PresetBar>(*editor);
        ASSERT_NE(bar, nullptr);
        // Points the store at the test's own folder before anything is saved or listed, so the
        // user's real presets are neither read nor changed.
        bar->store().setFolder(Base::temp.folder().getChildFile("presets"));
    }

    // Lists the texts of a freshly built menu, headings included and separators left out. A ticked
    // item gets a suffix, so contains("Cathedral") is false while Cathedral is ticked; look for
    // "Cathedral [ticked]" then.
    juce::StringArray menuItems()
    {
        juce::StringArray items;
        const auto menu = bar->buildMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (!it.getItem().isSeparator)
                items.add(it.getItem().text + (it.getItem().isTicked ? " [ticked]" : ""));
        return items;
    }

    // Picks an item by its bare text, ticked or not, and runs the editor's timer once so the
    // status line and the bar catch up before the test looks at them.
    void choose(const juce::String& text)
    {
        const auto menu = bar->buildMenu();
        // The id is taken from the menu built just above, so it matches the listing the bar holds
        // now. Headings have id 0 and are passed over, even if their text matches.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == text && it.getItem().itemID != 0)
            {
                bar->chooseMenuItem(it.getItem().itemID);
                Base::editor->timerCallback();
                return;
            }
        ADD_FAILURE() << "no menu item " << text;
    }

    float value(ParameterIndex index) { return Base::processor.getParameterValue(index); }

    PresetBar* bar = nullptr;
};
using PresetBarFixture = PresetBarOn<EditorFixture>;
using PresetBarOnScreen = PresetBarOn<OnScreenEditorFixture>;

const FactoryPreset& factory(const char* name)
{
    // The name must be one in the bank, because the result is used directly as an index.
    return factoryPresets[(size_t)findFactoryPreset(name)];
}

} // namespace

TEST_F(PresetBarFixture, SitsInTheTitleStripsEmptySpaceAndDrawsOnlyThere)
{
    EXPECT_EQ(bar->getBounds(), presetBarBounds);
    EXPECT_GE(presetBarBounds.getX(), 230);     // after the subtitle
    EXPECT_LE(presetBarBounds.getRight(), 788); // before the mode selector
    EXPECT_LE(presetBarBounds.getBottom(), 44); // above the first separator
    EXPECT_EQ(bar->shownName(), "No preset");

    const auto withBar = renderEditor();
    // Hiding the bar and rendering again gives a picture of the window without it. Outside its
    // bounds both pictures must agree; inside, at least one pixel must differ, or an invisible bar
    // would pass.
    bar->setVisible(false);
    const auto without = renderEditor();
    bool drawsSomething = false;
    for (int y = 0; y < withBar.getHeight(); ++y)
        for (int x = 0; x < withBar.getWidth(); ++x)
        {
            const bool inside = presetBarBounds.contains(x, y);
            if (!inside)
            {
                ASSERT_EQ(pixelAt(withBar, x, y), pixelAt(without, x, y)) << x << ", " << y;
            }
            drawsSomething |= inside && pixelAt(withBar, x, y) != pixelAt(without, x, y);
        }
    EXPECT_TRUE(drawsSomething);
}

TEST_F(PresetBarFixture, MenuOffersTheBankAndLoadsAFactoryPreset)
{
    auto items = menuItems();
    EXPECT_EQ(items[0], "Factory");
    // No preset is loaded yet, so no name carries the ticked suffix and the plain names match.
    for (const auto& preset : factoryPresets)
        EXPECT_TRUE(items.contains(preset.name)) << preset.name;
    EXPECT_TRUE(items.contains("(none saved yet)"));
    EXPECT_EQ(items[items.size() - 2], "Save preset...");

    choose("Cathedral");
    EXPECT_EQ(bar->shownName(), "Cathedral");
    EXPECT_NEAR(value(decayTime), factory("Cathedral").decayTime, 1e-4f);
    EXPECT_NEAR(value(preDelay), factory("Cathedral").preDelay, 1e-4f);
    EXPECT_TRUE(menuItems().contains("Cathedral [ticked]"));

    // The bar follows a name that changes without it, as an undo.
    processor.editHistory().undo();
    // The timer is not called by hand here: the bar must pick up the restored name while messages
    // run. A timeout is reported by the check below.
    pumpUntil([&] { return bar->shownName() == "No preset"; }, 2000);
    EXPECT_EQ(bar->shownName(), "No preset");
}

TEST_F(PresetBarFixture, ArrowsStepThroughTheBankThenTheUsersPresetsRoundTheEnd)
{
    bar->saveUserPreset("Mine");
    // Saving makes "Mine" the current preset; clearing the name lets the first step start from no
    // preset.
    processor.setPresetName({});

    const auto first = juce::String(factoryPresets.front().name);
    const auto last = juce::String(factoryPresets.back().name);
    struct Step
    {
        int delta;
        juce::String lands;
    };
    // From no preset, +1 lands on the first. The second -1 wraps from the first round to "Mine",
    // the only user preset and so the end of the list, and the final +1 wraps back again.
    for (const auto& s : {Step{1, first}, Step{1, factoryPresets[1].name}, Step{-1, first}, Step{-1, "Mine"},
                          Step{-1, last}, Step{1, "Mine"}, Step{1, first}})
    {
        bar->step(s.delta);
        EXPECT_EQ(bar->shownName(), s.lands);
    }
    processor.setPresetName({});
    // With no preset, stepping back enters the list from its end.
    bar->step(-1);
    EXPECT_EQ(bar->shownName(), "Mine");
}

TEST_F(PresetBarFixture, ASavedPresetIsListedAndLoadsItsValuesBack)
{
    setFromHost("decayTime", 4.25f);
    setFromHost("wetDryMix", 61.5f);
    // "Save preset..." asks for the name in a dialog; the user types it and presses Save.
    choose("Save preset...");
    // The dialog runs without blocking, so the test finds it as the current modal component and
    // acts on it directly.
    auto* dialog = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->getTextEditor("name"), nullptr);
    EXPECT_EQ(dialog->getTextEditor("name")->getText(), "");
    // The spaces at both ends must be trimmed, as the status text and file name below show.
    dialog->getTextEditor("name")->setText("  Late Night  ");
    // 1 is the result of the Save button; 0, used further down, closes the dialog without saving.
    dialog->exitModalState(1);
    // Leaving the modal state is finished by later messages, so wait for the dialog to go, then
    // pump once more for the save that follows it.
    pumpUntil([&] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 2000);
    pumpMessages();
    editor->timerCallback();
    EXPECT_EQ(statusText(), "Saved preset Late Night");
    EXPECT_EQ(bar->shownName(), "Late Night");
    EXPECT_TRUE(bar->store().getFolder().getChildFile("Late Night.qpreset").existsAsFile());

    // Loading another preset first moves the values away and takes the tick off "Late Night", so
    // the reload has something to restore and the plain name matches.
    choose("Small Room");
    EXPECT_TRUE(menuItems().contains("Late Night"));
    choose("Late Night");
    EXPECT_NEAR(value(decayTime), 4.25f, 1e-4f);
    EXPECT_NEAR(value(wetDryMix), 61.5f, 1e-4f);
    EXPECT_EQ(bar->shownName(), "Late Night");

    // Changes to a factory preset are offered a name of their own.
    choose("Small Room");
    choose("Save preset...");
    dialog = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(dialog, nullptr);
    // The factory name itself cannot be used for saving, so a number is added to it.
    EXPECT_EQ(dialog->getTextEditor("name")->getText(), "Small Room 2");
    dialog->exitModalState(0);
    pumpUntil([&] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 2000);

    // A factory preset's name stays the factory's.
    bar->saveUserPreset("cathedral");
    editor->timerCallback();
    EXPECT_TRUE(statusText().contains("factory preset")) << statusText();
    EXPECT_FALSE(bar->store().getFolder().getChildFile("cathedral.qpreset").exists());
}

TEST_F(PresetBarFixture, AFileThatHoldsNoPresetIsSkippedAndTheStatusLineSaysSo)
{
    bar->saveUserPreset("Good");
    const auto folder = bar->store().getFolder();
    folder.getChildFile("Broken.qpreset").replaceWithText("not a state");
    // Zero bytes, four times the size the store accepts for one file.
    juce::MemoryBlock huge(PresetStore::maxFileBytes * 4, true);
    folder.getChildFile("Huge.qpreset").replaceWithData(huge.getData(), huge.getSize());

    // Building the menu is what reads the folder and finds the two bad files; the timer then
    // brings the message to the status line.
    const auto items = menuItems();
    editor->timerCallback();
    EXPECT_EQ(statusText(), "Skipped 2 preset files that hold no preset: Broken.qpreset, Huge.qpreset");
    EXPECT_TRUE(items.contains("Good [ticked]"));
    EXPECT_FALSE(items.contains("Broken"));
    EXPECT_FALSE(items.contains("Huge"));

    // A file spoiled after the listing is refused when chosen, changes nothing, and says why.
    setFromHost("wetDryMix", 12.0f);
    // Lists the folder while the file is still good, so the item chosen below refers to a preset
    // that has since been spoiled. Good is the only valid file, hence the first user item.
    bar->buildMenu();
    folder.getChildFile("Good.qpreset").replaceWithText("spoiled");
    bar->chooseMenuItem(PresetBar::firstUserItem);
    editor->timerCallback();
    EXPECT_NEAR(value(wetDryMix), 12.0f, 1e-4f);
    EXPECT_TRUE(statusText().startsWith("Could not load preset Good: ")) << statusText();
    // The next listing reads the file again and leaves it out.
    EXPECT_FALSE(menuItems().contains("Good"));
}

// Presses a key as the window system delivers it: to the focused component, then up its parents.
void press(juce::Component& window, const juce::KeyPress& key)
{
    // A component has a peer only when it is in a real window, so this needs the on-screen
    // fixture.
    ASSERT_NE(window.getPeer(), nullptr);
    window.getPeer()->handleKeyPress(key);
}

TEST_F(PresetBarOnScreen, UndoKeysTakeBackADragAndAPresetLoadWhileAKnobHasTheFocus)
{
    const juce::Point<int> decayKnob{75, 520};
    auto* slider = componentAt<juce::Slider>(*editor, decayKnob.x, decayKnob.y);
    ASSERT_NE(slider, nullptr);
    // A knob that takes the focus when pressed, as a host's accessibility may make it.
    slider->setWantsKeyboardFocus(true);

    const auto command = juce::ModifierKeys::commandModifier;
    // Redo has two shortcuts, shift with Z and plain Y; each is used once below.
    const juce::KeyPress undo('z', command, 0), redo('z', command | juce::ModifierKeys::shiftModifier, 0),
        redoY('y', command, 0);

    // A drag in small moves, as a hand makes it, is one step.
    const float before = value(decayTime);
    pointer->press(decayKnob);
    ASSERT_TRUE(slider->hasKeyboardFocus(false));
    // Ten moves of 6 pixels. If each were an undo step of its own, a single undo would stop short
    // of the starting value.
    for (int dy = 6; dy <= 60; dy += 6)
        pointer->dragTo(decayKnob.translated(0, -dy));
    pointer->release(decayKnob.translated(0, -60));
    const float dragged = value(decayTime);
    // Makes sure the drag moved the value clearly, or the undo checks would prove nothing.
    ASSERT_GT(dragged, before + 0.1f);

    press(*editor, undo);
    // Exact equality: undo must put back the stored value itself, while the slider may differ by
    // its own rounding.
    EXPECT_EQ(value(decayTime), before);
    EXPECT_NEAR(slider->getValue(), before, 1e-4);
    press(*editor, redo);
    EXPECT_EQ(value(decayTime), dragged);

    choose("Long Ambient Wash");
    ASSERT_NEAR(value(decayTime), 18.0f, 1e-4f);
    // A preset load changes many parameters and the name, yet one undo must take all of it back,
    // to the dragged value and not to the one before the drag.
    press(*editor, undo);
    EXPECT_EQ(value(decayTime), dragged);
    EXPECT_NEAR(value(shimmerAmount), 0.0f, 1e-6f);
    EXPECT_EQ(processor.getPresetName(), "");
    press(*editor, redoY);
    EXPECT_NEAR(value(decayTime), 18.0f, 1e-4f);
    EXPECT_EQ(processor.getPresetName(), "Long Ambient Wash");

    // With no knob focused, a click on the window gives it the keys.
    pointer->click({300, 30});
    EXPECT_FALSE(slider->hasKeyboardFocus(false));
    // The redo above loaded the preset again, so this undo returns to the dragged value once more,
    // now with the keys reaching the editor without the knob.
    press(*editor, undo);
    EXPECT_EQ(value(decayTime), dragged);
}

} // namespace quellora::testing
