#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quellora
{

class EditHistory;

// The undo keys, wherever the keyboard focus is inside the window: Ctrl+Z undoes, Ctrl+Shift+Z
// and Ctrl+Y redo (Cmd in place of Ctrl on macOS). Keys the host keeps for itself never arrive.
class UndoKeys : public juce::KeyListener
{
public:
    explicit UndoKeys(EditHistory& history) : history(history) {}

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

private:
    EditHistory& history;
};

} // namespace quellora
