#include "gui/UndoKeys.h"

#include "plugin/EditHistory.h"

namespace quellora
{

bool UndoKeys::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    if (key == juce::KeyPress('z', command, 0))
        history.undo();
    else if (key == juce::KeyPress('z', command | shift, 0) || key == juce::KeyPress('y', command, 0))
        history.redo();
    else
        return false;
    // Taken even with nothing left to undo: the host's own undo is not what the user meant here.
    return true;
}

} // namespace quellora
