/*
 * Loads, steps through and saves presets from two arrows and a name button that opens a menu. Both
 * openMenu and step reread the preset folder first, so the item numbers and positions they work
 * out refer to the listing just made. The processor holds the current preset's name; the bar
 * copies it onto the button after an action and on each timer tick. Factory presets come before
 * user presets, in the menu and in the stepping order alike. What the user should be told goes out
 * through notice.
 */
#include "gui/PresetBar.h"

#include "gui/Palette.h"
#include "plugin/FactoryPresets.h"
#include "plugin/PluginProcessor.h"

namespace quellora
{

namespace
{
constexpr int arrowWidth = 22;
constexpr int gap = 4;
const juce::String noPresetText{"No preset"};

juce::Rectangle<float> outline(const juce::Component& c)
{
    // Half a pixel in on each side, so that a line one pixel wide covers whole pixels instead of
    // blurring over two.
    return c.getLocalBounds().toFloat().reduced(0.5f);
}
} // namespace

// Shows the current preset's name in the look of the window's other boxes, with a small
// triangle that says a menu opens.
class PresetBar::NameButton : public juce::Button
{
public:
    NameButton() : juce::Button("Preset") { setTooltip("Presets"); }

    void show(const juce::String& name)
    {
        // The timer calls this on every tick, so an unchanged name must not cause a repaint.
        if (name == shown)
            return;
        shown = name;
        repaint();
    }
    const juce::String& getShown() const noexcept { return shown; }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        g.setColour(down          ? palette::pressed
                    : highlighted ? palette::raised.brighter(0.08f)
                                  : palette::raised);
        g.fillRoundedRectangle(outline(*this), 3.0f);
        g.setColour(palette::line);
        g.drawRoundedRectangle(outline(*this), 3.0f, 1.0f);

        // The text gives up 14 pixels on the right: the triangle takes the last 7, and the other 7
        // keep the two apart.
        const auto area = getLocalBounds().reduced(8, 0);
        g.setFont(palette::plainFont(12.0f));
        g.setColour(shown.isEmpty() ? palette::secondaryText : palette::brightText);
        g.drawText(shown.isEmpty() ? noPresetText : shown, area.withTrimmedRight(14),
                   juce::Justification::centred, true);

        juce::Path triangle;
        const auto x = (float)area.getRight() - 7.0f;
        const auto y = (float)getHeight() * 0.5f;
        triangle.addTriangle(x, y - 2.0f, x + 7.0f, y - 2.0f, x + 3.5f, y + 2.0f);
        g.setColour(palette::secondaryText);
        g.fillPath(triangle);
    }

private:
    juce::String shown;
};

// A box with a triangle pointing left or right.
class PresetBar::StepButton : public juce::Button
{
public:
    StepButton(const juce::String& name, bool pointsRight) : juce::Button(name), right(pointsRight)
    {
        setTooltip(name);
    }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        getLookAndFeel().drawButtonBackground(g, *this, palette::background, highlighted, down);
        const auto c = getLocalBounds().toFloat().getCentre();
        // Mirrors the triangle about the centre: with 1 its tip lies 2.5 to the right, with -1 as
        // far to the left.
        const float s = right ? 1.0f : -1.0f;
        juce::Path triangle;
        triangle.addTriangle(c.x - 2.5f * s, c.y - 4.0f, c.x - 2.5f * s, c.y + 4.0f, c.x + 2.5f * s, c.y);
        g.setColour(highlighted ? palette::accent : palette::secondaryText);
        g.fillPath(triangle);
    }

private:
    const bool right;
};

PresetBar::PresetBar(QuelloraProcessor& p)
    : processor(p), nameButton(std::make_unique<NameButton>()),
      previousButton(std::make_unique<StepButton>("Previous preset", false)),
      nextButton(std::make_unique<StepButton>("Next preset", true))
{
    nameButton->onClick = [this] { openMenu(); };
    previousButton->onClick = [this] { step(-1); };
    nextButton->onClick = [this] { step(1); };
    // The casts give the braced list a single element type, which pointers to different button
    // classes would not.
    for (juce::Component* part : {(juce::Component*)previousButton.get(), (juce::Component*)nameButton.get(),
                                  (juce::Component*)nextButton.get()})
        addAndMakeVisible(part);

    nameButton->show(processor.getPresetName());
    // The name changes without the bar (undo, a host's restore); a look now and then catches it.
    startTimer(100);
}

PresetBar::~PresetBar()
{
    stopTimer();
    nameDialog.reset();
}

juce::String PresetBar::shownName() const
{
    return nameButton->getShown().isEmpty() ? noPresetText : nameButton->getShown();
}

void PresetBar::resized()
{
    const int h = getHeight();
    previousButton->setBounds(0, 0, arrowWidth, h);
    // At a width of 200 the name runs from 26 to 174, with the arrows at 0 to 22 and 178 to 200.
    nameButton->setBounds(arrowWidth + gap, 0, juce::jmax(0, getWidth() - 2 * (arrowWidth + gap)), h);
    nextButton->setBounds(getWidth() - arrowWidth, 0, arrowWidth, h);
}

void PresetBar::timerCallback()
{
    nameButton->show(processor.getPresetName());
}

void PresetBar::notice(const juce::String& text)
{
    if (onNotice != nullptr)
        onNotice(text);
}

// Replaces the listing that user item numbers and step positions index into. At most one notice
// goes out: skipped files take precedence over a listing cut short.
void PresetBar::relist()
{
    listing = presetStore.list();
    if (!listing.skipped.isEmpty())
        notice("Skipped " + juce::String(listing.skipped.size()) +
               (listing.skipped.size() == 1 ? " preset file that holds no preset: "
                                            : " preset files that hold no preset: ") +
               listing.skipped.joinIntoString(", "));
    else if (listing.cutShort)
        notice("The preset folder holds more files than are listed; the first " +
               juce::String(listing.presets.size()) + " are shown");
}

// Each preset's item number is its group's first number plus its index, which chooseMenuItem
// subtracts again. The tick goes by name alone.
juce::PopupMenu PresetBar::buildMenu()
{
    relist();
    const auto current = processor.getPresetName();
    juce::PopupMenu menu;
    menu.addSectionHeader("Factory");
    for (size_t i = 0; i < factoryPresets.size(); ++i)
        menu.addItem(firstFactoryItem + (int)i, factoryPresets[i].name, true,
                     current == factoryPresets[i].name);
    menu.addSectionHeader("User");
    if (listing.presets.empty())
        menu.addItem(firstUserItem - 1, "(none saved yet)", false);
    for (size_t i = 0; i < listing.presets.size(); ++i)
        menu.addItem(firstUserItem + (int)i, listing.presets[i].name, true,
                     current == listing.presets[i].name);
    menu.addSeparator();
    menu.addItem(saveItem, "Save preset...");
    menu.addItem(revealItem, "Show preset folder", presetStore.getFolder().isDirectory());
    return menu;
}

void PresetBar::openMenu()
{
    // The call returns at once and the choice arrives later, when the bar may be gone; the safe
    // pointer is then null. Item 0 means the menu was closed without a choice.
    buildMenu().showMenuAsync(juce::PopupMenu::Options()
                                  .withTargetComponent(nameButton.get())
                                  .withMinimumWidth(nameButton->getWidth())
                                  .withParentComponent(getParentComponent()),
                              [safe = juce::Component::SafePointer<PresetBar>(this)](int item)
                              {
                                  if (safe != nullptr && item != 0)
                                      safe->chooseMenuItem(item);
                              });
}

// User item numbers are valid only against the listing the menu was built from.
void PresetBar::chooseMenuItem(int item)
{
    if (item >= firstFactoryItem && item < firstFactoryItem + (int)factoryPresets.size())
        processor.loadFactoryPreset(factoryPresets[(size_t)(item - firstFactoryItem)]);
    else if (item >= firstUserItem && item < firstUserItem + (int)listing.presets.size())
        loadUserPreset(listing.presets[(size_t)(item - firstUserItem)]);
    else if (item == saveItem)
        askForNameAndSave();
    else if (item == revealItem)
        presetStore.getFolder().revealToUser();
    // Shows the new name now instead of at the next tick.
    timerCallback();
}

void PresetBar::step(int delta)
{
    relist();
    const int factoryCount = (int)factoryPresets.size();
    const int count = factoryCount + (int)listing.presets.size();
    const auto current = processor.getPresetName();
    // A negative position means not found, so the user presets are searched only when no factory
    // preset has the name.
    int position = findFactoryPreset(current);
    for (int i = 0; position < 0 && i < (int)listing.presets.size(); ++i)
        if (listing.presets[(size_t)i].name == current)
            position = factoryCount + i;

    // The steps wrap around. With 10 factory and 3 user presets, 12 + 1 gives 13 % 13 = 0; 0 - 1
    // stays -1 after the first %, since C++ keeps the sign, and adding 13 makes it 12. If the
    // current name is in neither list, forward starts at the first preset and back at the last.
    const int next =
        position < 0 ? (delta > 0 ? 0 : count - 1) : ((position + delta) % count + count) % count;
    if (next < factoryCount)
        processor.loadFactoryPreset(factoryPresets[(size_t)next]);
    else
        loadUserPreset(listing.presets[(size_t)(next - factoryCount)]);
    timerCallback();
}

void PresetBar::loadUserPreset(const PresetStore::UserPreset& preset)
{
    // The file may have changed since the folder was listed; it is read again as it is now.
    juce::String whyNot;
    const auto state = presetStore.read(preset.file, whyNot);
    // Returning here leaves the processor's state and preset name as they were.
    if (!state.isValid())
    {
        notice("Could not load preset " + preset.name + ": " + whyNot);
        return;
    }
    processor.loadPresetState(state, preset.name);
}

void PresetBar::saveUserPreset(const juce::String& name)
{
    const auto clean = PresetStore::cleanName(name);
    // Presets are found by name: step would take a user preset with a factory name for the factory
    // one, and the menu would tick both.
    if (findFactoryPreset(clean) >= 0)
    {
        notice("\"" + clean + "\" is a factory preset's name; choose another");
        return;
    }

    // The saved block carries the new name, which is kept only once the file is written.
    const auto previousName = processor.getPresetName();
    processor.setPresetName(clean);
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    const auto written = presetStore.write(clean, state);
    if (written.failed())
    {
        // The name is all this attempt changed in the processor, so putting it back undoes it.
        processor.setPresetName(previousName);
        notice("Could not save the preset: " + written.getErrorMessage());
        return;
    }
    notice("Saved preset " + clean);
    timerCallback();
}

void PresetBar::askForNameAndSave()
{
    nameDialog = std::make_unique<juce::AlertWindow>(
        "Save preset", "Name of the preset:", juce::MessageBoxIconType::NoIcon, this);
    // A factory preset's name is the factory's: a changed copy of one is offered a name of its own.
    const auto current = processor.getPresetName();
    nameDialog->addTextEditor("name", findFactoryPreset(current) >= 0 ? current + " 2" : current);
    nameDialog->addButton("Save", 1, juce::KeyPress(juce::KeyPress::returnKey));
    nameDialog->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // The dialog is a window of its own, not a child of the bar, so it would not inherit the bar's
    // look.
    nameDialog->setLookAndFeel(&getLookAndFeel());
    // The closing false stops JUCE from deleting the dialog when it is dismissed, because
    // nameDialog owns it.
    nameDialog->enterModalState(true,
                                juce::ModalCallbackFunction::create(
                                    [safe = juce::Component::SafePointer<PresetBar>(this)](int button)
                                    {
                                        // The bar, or its dialog, may have gone before the answer
                                        // comes.
                                        if (safe == nullptr || safe->nameDialog == nullptr)
                                            return;
                                        const auto name = safe->nameDialog->getTextEditorContents("name");
                                        // The dialog is still inside its own callback; it goes once that has
                                        // returned.
                                        juce::MessageManager::callAsync(
                                            [safe]
                                            {
                                                // Checked again, as the bar can also go between the
                                                // queuing of this call and its run.
                                                if (safe != nullptr)
                                                    safe->nameDialog.reset();
                                            });
                                        // The numbers are those given to addButton: 1 saves, while
                                        // Cancel or Escape gives 0 and saves nothing. The name was
                                        // copied out above, so saving does not need the dialog.
                                        if (button == 1)
                                            safe->saveUserPreset(name);
                                    }),
                                false);
}

} // namespace quellora
