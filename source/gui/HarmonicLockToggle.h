#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quellora
{

// The FREE / TUNED switch of the shimmer's harmonic lock. It keeps its segments' toggle
// states itself; clicks send whole gestures through the parameter attachment.
class HarmonicLockToggle : public juce::Component
{
public:
    HarmonicLockToggle();
    ~HarmonicLockToggle() override;

    void attachToParameter(juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);
    void showLocked(bool shouldShowLocked);

    void resized() override;

private:
    void choose(bool lock);

    juce::TextButton freeButton{"FREE"};
    juce::TextButton tunedButton{"TUNED"};
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HarmonicLockToggle)
};

} // namespace quellora
