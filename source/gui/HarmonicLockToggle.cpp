/*
 * Two buttons act as one switch bound to a parameter. A click goes through choose(), which writes
 * the parameter and shows the new state; host changes come back through the attachment's callback,
 * and both paths end in showLocked(). Until attachToParameter() finds its parameter, clicks do
 * nothing.
 */
#include "gui/HarmonicLockToggle.h"

namespace quellora
{

HarmonicLockToggle::HarmonicLockToggle()
{
    for (auto* button : {&freeButton, &tunedButton})
    {
        // A button must not flip itself: showLocked() sets both, so exactly one is lit.
        button->setClickingTogglesState(false);
        addAndMakeVisible(*button);
    }
    freeButton.setTooltip("Harmonic lock off: the shimmer shifts its pitch by exactly the interval set");
    tunedButton.setTooltip("Harmonic lock on: the shimmer's interval snaps to the nearest consonant one");
    freeButton.onClick = [this] { choose(false); };
    tunedButton.onClick = [this] { choose(true); };
    showLocked(false);
}

HarmonicLockToggle::~HarmonicLockToggle()
{
    // Callbacks into this object stop before its members go.
    attachment.reset();
}

void HarmonicLockToggle::attachToParameter(juce::AudioProcessorValueTreeState& tree,
                                           const juce::String& parameterId)
{
    auto* parameter = tree.getParameter(parameterId);
    if (parameter == nullptr)
        return;

    attachment = std::make_unique<juce::ParameterAttachment>(
        *parameter,
        [this](float value)
        {
            locked = value >= 0.5f;
            // Deferred, so that a change arriving inside a click shows once the click is done;
            // the weak reference drops it if the toggle is gone by then.
            juce::MessageManager::callAsync(
                [safe = juce::Component::SafePointer<HarmonicLockToggle>(this)]
                {
                    // Reads the field when it runs, so several queued updates all show the latest
                    // value.
                    if (safe != nullptr)
                        safe->showLocked(safe->locked);
                });
        },
        nullptr);
    locked = parameter->getValue() >= 0.5f;
    showLocked(locked);
}

void HarmonicLockToggle::showLocked(bool shouldShowLocked)
{
    freeButton.setToggleState(!shouldShowLocked, juce::dontSendNotification);
    tunedButton.setToggleState(shouldShowLocked, juce::dontSendNotification);
    repaint();
}

void HarmonicLockToggle::choose(bool lock)
{
    if (attachment == nullptr)
        return;
    locked = lock;
    attachment->setValueAsCompleteGesture(lock ? 1.0f : 0.0f);
    showLocked(lock);
}

void HarmonicLockToggle::resized()
{
    const int half = getWidth() / 2;
    freeButton.setBounds(0, 0, half, getHeight());
    // Takes the odd pixel: a width of 101 splits into 50 and 51.
    tunedButton.setBounds(half, 0, getWidth() - half, getHeight());
}

} // namespace quellora
