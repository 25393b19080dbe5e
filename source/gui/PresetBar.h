#pragma once

#include "plugin/PresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quellora
{

class QuelloraProcessor;

// Where the preset bar sits in the title strip: in the empty space between the subtitle and
// the mode selector, so that nothing else in the window moves for it.
inline const juce::Rectangle<int> presetBarBounds{520, 9, 256, 26};

// The preset bar: the current preset's name, which opens the preset menu (the factory bank, the
// user's presets, "Save preset..."), and arrows to the previous and next preset. It shows
// whatever name the processor holds, so undo, a host's restore and another editor all show.
class PresetBar : public juce::Component, private juce::Timer
{
public:
    explicit PresetBar(QuelloraProcessor& processor);
    ~PresetBar() override;

    // A sentence for the status line about the presets (a skipped file, a saved preset).
    std::function<void(const juce::String&)> onNotice;

    PresetStore& store() noexcept { return presetStore; }
    juce::String shownName() const;

    // The menu as it opens now, and what choosing one of its items does.
    juce::PopupMenu buildMenu();
    void chooseMenuItem(int itemId);
    static constexpr int firstFactoryItem = 1, firstUserItem = 1001, saveItem = 9001, revealItem = 9002;

    // Loads the preset |delta| places on in the factory bank followed by the user's presets,
    // round the end; from no preset, the first or the last.
    void step(int delta);

    // Saves the current state as the user's preset of that name and makes it the current one.
    void saveUserPreset(const juce::String& name);

    void resized() override;

private:
    class NameButton;
    class StepButton;

    void timerCallback() override;
    void openMenu();
    void askForNameAndSave();
    void relist();
    void loadUserPreset(const PresetStore::UserPreset& preset);
    void notice(const juce::String& text);

    QuelloraProcessor& processor;
    PresetStore presetStore;
    PresetStore::Listing listing; // as of the last menu or step
    std::unique_ptr<NameButton> nameButton;
    std::unique_ptr<StepButton> previousButton, nextButton;
    std::unique_ptr<juce::AlertWindow> nameDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBar)
};

} // namespace quellora
