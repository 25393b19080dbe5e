/*
 * Records parameter changes as undoable steps along two paths. A gesture's start stores the value
 * and its end, if the value differs, records a step that is already done; applyAsOneStep instead
 * builds a step that the undo manager carries out. Undo, redo and preset loads all go through
 * setNormalised, which sends the values to the host in gestures of their own. Those gestures come
 * back to this class as a listener, and the applying flag keeps them from being recorded again.
 */
#include "plugin/EditHistory.h"

#include <utility>

namespace quellora
{

// One step: the values before and after, and the preset names that go with them. Each step
// counts one unit, so the manager's unit limit is a limit on steps.
class EditHistory::Step : public juce::UndoableAction
{
public:
    Step(EditHistory& owner, std::vector<Change> changes, juce::String nameBefore, juce::String nameAfter,
         bool alreadyDone)
        : owner(owner), changes(std::move(changes)), nameBefore(std::move(nameBefore)),
          nameAfter(std::move(nameAfter)), alreadyDone(alreadyDone)
    {
    }

    // A gesture's step is recorded once the gesture has set its value; the host is not sent it twice.
    bool perform() override
    {
        // The undo manager calls perform() when a step is recorded and again on each redo. The
        // exchange clears the flag on the first call, so only that one is skipped and a redo does
        // set the value.
        if (std::exchange(alreadyDone, false))
            return true;
        return apply(true);
    }
    bool undo() override { return apply(false); }
    int getSizeInUnits() override { return 1; }

private:
    bool apply(bool forward)
    {
        owner.setNormalised(changes, forward);
        owner.presetName.set(forward ? nameAfter : nameBefore);
        return true;
    }

    // The owner holds the undo manager and through it the steps, so this reference lasts as long
    // as the step.
    EditHistory& owner;
    const std::vector<Change> changes;
    const juce::String nameBefore, nameAfter;
    bool alreadyDone;
};

EditHistory::EditHistory(juce::AudioProcessorValueTreeState& tree, PresetNameAccess name)
    : presetName(std::move(name))
{
    // The array follows the table's order, so the index in a Change addresses both.
    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        parameters[i] = tree.getParameter(parameterTable[i].id);
        jassert(parameters[i] != nullptr);
        parameters[i]->addListener(this);
    }
}

EditHistory::~EditHistory()
{
    // The parameters belong to the tree, which must outlive this object.
    for (auto* parameter : parameters)
        parameter->removeListener(this);
}

juce::RangedAudioParameter* EditHistory::parameterAt(int index) const
{
    return index >= 0 && index < numParameters ? parameters[(size_t)index] : nullptr;
}

void EditHistory::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    // Only the editor makes gestures, on the message thread; the processor's parameter index
    // is the table's.
    auto* parameter = parameterAt(parameterIndex);
    // While a step is being applied the gestures are the history's own. Those from other threads
    // are ignored because the undo manager and the arrays here are used without a lock.
    if (applying || parameter == nullptr || !juce::MessageManager::existsAndIsCurrentThread())
        return;

    const auto i = (size_t)parameterIndex;
    if (gestureIsStarting)
    {
        inGesture[i] = true;
        valueAtGestureStart[i] = parameter->getValue();
        return;
    }
    // An end whose start was ignored, for instance while a step was being applied, has no stored
    // value to compare with.
    if (!inGesture[i])
        return;
    inGesture[i] = false;
    const float after = parameter->getValue();
    // Compared exactly: a drag from 0.5 to 0.7 and back to 0.5 leaves no step.
    if (after == valueAtGestureStart[i])
        return;

    const auto name = presetName.get();
    const juce::ScopedValueSetter<bool> ourOwn(applying, true);
    // Without a new transaction this step would join the previous one, and a single undo would
    // take back both.
    undoManager.beginNewTransaction();
    // The name is the same on both sides, as a gesture does not rename the preset. The undo
    // manager takes ownership of the step.
    undoManager.perform(new Step(*this, {{parameterIndex, valueAtGestureStart[i], after}}, name, name, true));
}

void EditHistory::applyAsOneStep(const ParameterValue* values, size_t count, const juce::String& name)
{
    std::vector<Change> changes;
    // Unknown indices are skipped. The values come in the parameter's own unit and are stored
    // normalised: on a linear range of 0 to 100, 25 becomes 0.25.
    for (size_t n = 0; n < count; ++n)
        if (auto* parameter = parameterAt(values[n].index))
            changes.push_back(
                {values[n].index, parameter->getValue(), parameter->convertTo0to1(values[n].value)});

    const juce::ScopedValueSetter<bool> ourOwn(applying, true);
    undoManager.beginNewTransaction();
    // The old name is read here, before the step's perform() sets the new one. Unlike a gesture, a
    // load is recorded even when no value differs.
    undoManager.perform(new Step(*this, std::move(changes), presetName.get(), name, false));
}

void EditHistory::setNormalised(const std::vector<Change>& changes, bool forward)
{
    // The setter restores the former value, so the flag stays set on return when applyAsOneStep
    // had already set it. Undo and redo rely on this line alone.
    const juce::ScopedValueSetter<bool> ourOwn(applying, true);
    for (const auto& change : changes)
    {
        // No range check is needed, as parameterAt accepted the index before the Change was made.
        auto* parameter = parameters[(size_t)change.index];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(forward ? change.after : change.before);
        parameter->endChangeGesture();
    }
}

bool EditHistory::undo()
{
    return undoManager.undo();
}

bool EditHistory::redo()
{
    return undoManager.redo();
}

} // namespace quellora
