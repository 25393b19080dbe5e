/*
 * Works out the engine settings twice, from the knobs alone and after the picture's blend, and
 * marks the knobs where the two differ. A new result shows only after the next update, which also
 * stores the influence that statusWords reads.
 */
#include "gui/PicturePull.h"

#include "dsp/EngineSettings.h"
#include "gui/QuelloraKnob.h"
#include "plugin/ImageSteering.h"
#include "plugin/PluginProcessor.h"
#include "plugin/ValueText.h"

namespace quellora
{

void PicturePull::addKnob(QuelloraKnob& knob, ParameterIndex index)
{
    // Only the pointer is kept, so the knob must still exist at every later update.
    knobs.emplace_back(&knob, index);
}

void PicturePull::update(const QuelloraProcessor& processor)
{
    EngineSettings own;
    processor.fillKnobSettings(own);
    influence = processor.getParameterValue(imageInfluence);
    const auto engine = steer(own, active, influence);

    // A knob the blend leaves where it is has no marker: with no valid result or no influence,
    // none has.
    for (auto& [knob, index] : knobs)
    {
        const auto field = knobFieldOf(index);
        if (field != nullptr && engine.*field != own.*field)
            knob->showGhostAt((double)(engine.*field));
        else
            knob->showGhostAt(std::nullopt);
    }
}

juce::String PicturePull::statusWords(int mode) const
{
    if (!isSteering(active, influence))
        return {};
    const auto name = juce::String(valueText(analysisMode, (float)mode));
    return name + juce::String(juce::CharPointer_UTF8(" \xc2\xb7 influence ")) +
           valueText(imageInfluence, influence);
}

} // namespace quellora
