#pragma once

#include "plugin/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <vector>

namespace quellora
{

// Undo and redo of what the user does in the editor. Each gesture on a parameter (a drag from
// press to release, a click, a reset) becomes one step when it changed the value, and a preset
// load is one step for all the values it sets. The host's automation makes no gestures and so
// never enters the history. Every change, also an undo, reaches the host inside a gesture so
// that it records it. Message thread only.
class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    // The oldest steps are forgotten beyond this many.
    static constexpr int maxSteps = 100;

    // The name shown for the values a step leaves behind: read before a step, set on undo and redo.
    struct PresetNameAccess
    {
        std::function<juce::String()> get;
        std::function<void(const juce::String&)> set;
    };

    EditHistory(juce::AudioProcessorValueTreeState& parameters, PresetNameAccess presetName);
    ~EditHistory() override;

    // Sets the values, each inside a gesture, and names them, as one step.
    void applyAsOneStep(const ParameterValue* values, size_t count, const juce::String& presetName);

    bool undo();
    bool redo();
    bool canUndo() const { return undoManager.canUndo(); }
    bool canRedo() const { return undoManager.canRedo(); }
    void clear() { undoManager.clearUndoHistory(); }

private:
    struct Change
    {
        int index;
        float before; // normalised
        float after;
    };
    class Step;

    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;
    void setNormalised(const std::vector<Change>& changes, bool forward);
    juce::RangedAudioParameter* parameterAt(int index) const;

    std::array<juce::RangedAudioParameter*, numParameters> parameters{};
    PresetNameAccess presetName;
    juce::UndoManager undoManager{maxSteps, 1};
    std::array<float, numParameters> valueAtGestureStart{};
    std::array<bool, numParameters> inGesture{};
    // Set while the history itself changes values, whose gestures are not the user's.
    bool applying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EditHistory)
};

} // namespace quellora
