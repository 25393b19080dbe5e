#include "gui/GhostMarker.h"

#include "gui/Palette.h"
#include "gui/QuelloraLookAndFeel.h"

#include <cmath>

namespace quellora
{

GhostMarker::GhostMarker(juce::Slider& s) : slider(s)
{
    setInterceptsMouseClicks(false, false);
    setVisible(false);
}

void GhostMarker::showAt(std::optional<double> value)
{
    std::optional<double> next;
    if (value.has_value() && std::isfinite(*value))
        next =
            slider.valueToProportionOfLength(juce::jlimit(slider.getMinimum(), slider.getMaximum(), *value));
    if (next == proportion)
        return;

    proportion = next;
    setVisible(proportion.has_value());
    repaint();
}

void GhostMarker::paint(juce::Graphics& g)
{
    if (!proportion.has_value())
        return;

    const auto arc = knobArcIn(getLocalBounds());
    const auto rotary = slider.getRotaryParameters();
    const float angle =
        rotary.startAngleRadians + (float)*proportion * (rotary.endAngleRadians - rotary.startAngleRadians);
    const float s = std::sin(angle);
    const float c = std::cos(angle);

    // Across the 2-pixel arc with a little to spare either side, in the bright text colour
    // that neither the track nor the value arc uses.
    const float inner = arc.radius - 3.5f;
    const float outer = arc.radius + 3.0f;
    g.setColour(palette::brightText);
    g.drawLine(arc.centreX + inner * s, arc.centreY - inner * c, arc.centreX + outer * s,
               arc.centreY - outer * c, 1.5f);
}

} // namespace quellora
