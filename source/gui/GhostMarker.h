#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace quellora
{

// A thin tick across a knob's arc at the value the engine really uses once the picture has
// pulled the knob. It lies over the slider, lets every click through, and is hidden while
// the picture pulls nothing.
class GhostMarker : public juce::Component
{
public:
    explicit GhostMarker(juce::Slider& slider);

    // Places the tick at a value of the slider's range (held to the range), or hides it with
    // none. Redraws only when the tick moves, appears or goes.
    void showAt(std::optional<double> value);
    // Where along the sweep the tick stands (0..1); none while hidden.
    std::optional<double> shownProportion() const { return proportion; }

    void paint(juce::Graphics& g) override;

private:
    juce::Slider& slider;
    std::optional<double> proportion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GhostMarker)
};

} // namespace quellora
