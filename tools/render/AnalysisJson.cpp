/*
 * Copies an analysis result into a juce::var tree, scalars and flags directly and the fixed-size
 * arrays through toArray.
 */
#include "AnalysisJson.h"

namespace quellora
{

template <size_t size> static juce::var toArray(const std::array<float, size>& values)
{
    juce::Array<juce::var> list;
    // Widening is exact, so 0.1f is stored as about 0.1000000015, not 0.1.
    for (float v : values)
        list.add((double)v);
    return list;
}

juce::var analysisToJson(const ImageAnalysisResult& r)
{
    auto* object = new juce::DynamicObject();
    // The var takes a counted reference, which owns the raw object from here on.
    const juce::var json(object);
    object->setProperty("overlayCentre", (double)r.overlayCentre);
    object->setProperty("diffusion", (double)r.diffusion);
    object->setProperty("hfDamping", (double)r.hfDamping);
    object->setProperty("lfDamping", (double)r.lfDamping);
    object->setProperty("modDepth", (double)r.modDepth);
    object->setProperty("modRate", (double)r.modRate);
    object->setProperty("stereoWidth", (double)r.stereoWidth);
    object->setProperty("overlayScale", (double)r.overlayScale);
    object->setProperty("lineDecayScale", toArray(r.lineDecayScale));
    object->setProperty("features", toArray(r.features));
    object->setProperty("lineLengthMs", toArray(r.lineLengthMs));
    // Goes out as one flat list in storage order, without nested rows.
    object->setProperty("feedbackMatrix", toArray(r.feedbackMatrix));
    // Both flags are only reported: the members above are written even when these are false.
    object->setProperty("hasLineData", r.hasLineData);
    object->setProperty("valid", r.valid);
    return json;
}

} // namespace quellora
