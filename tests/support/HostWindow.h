#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quellora::testing
{

// Holds an editor as the plug-in wrappers and the standalone app do: sized to the editor's
// bounds after its transform, following every change of it.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow(juce::Component& editorToHold) : held(editorToHold)
    {
        addAndMakeVisible(held);
        fit();
    }
    ~HostWindow() override { removeChildComponent(&held); }

    void childBoundsChanged(juce::Component*) override { fit(); }
    void paintOverChildren(juce::Graphics&) override { painted = true; }

    // Whether the window has drawn the editor at least once.
    bool painted = false;

private:
    void fit()
    {
        const auto shown = getLocalArea(&held, held.getLocalBounds());
        setSize(shown.getWidth(), shown.getHeight());
    }

    juce::Component& held;
};

} // namespace quellora::testing
