#pragma once

#include "analysis/ImageAnalysisResult.h"
#include "core/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace quellora
{

class QuelloraKnob;
class QuelloraProcessor;

// What the editor shows of the picture's pull on the sound: a ghost marker on every knob whose
// engine value the blend moves, at the value the engine really uses, and the status words that
// name the mode and the influence. The values come from the engine's own blend, fed the knobs,
// the influence and the result the processor holds.
class PicturePull
{
public:
    void addKnob(QuelloraKnob& knob, ParameterIndex index);
    // The processor's active result, whenever it takes a new one.
    void setResult(const ImageAnalysisResult& result) { active = result; }

    // Moves the markers to where the engine stands now. A marker that stays put is not redrawn.
    void update(const QuelloraProcessor& processor);

    // "Spectral · influence 80 %" while the picture moves the engine (as of the last update),
    // else empty.
    juce::String statusWords(int mode) const;

private:
    std::vector<std::pair<QuelloraKnob*, ParameterIndex>> knobs;
    ImageAnalysisResult active;
    float influence = 0.0f;
};

} // namespace quellora
