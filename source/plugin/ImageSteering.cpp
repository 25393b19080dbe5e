/*
 * Blends the knobs' settings toward a picture's analysis, with weight a for the picture and b = 1
 * - a for the knob. It works on a copy and keeps nothing between calls, so equal inputs give equal
 * settings.
 */
#include "plugin/ImageSteering.h"

#include <juce_core/juce_core.h>

namespace quellora
{

EngineSettings steer(const EngineSettings& knobs, const ImageAnalysisResult& r,
                     float influencePercent) noexcept
{
    EngineSettings s = knobs;
    const float a = influencePercent * 0.01f;
    const float b = 1.0f - a;
    if (!isSteering(r, influencePercent))
        return s;

    s.hasLineData = r.hasLineData;
    if (r.hasLineData)
    {
        // The lengths blend from basePrimes, so whatever lineLengthMs held in the knobs' settings
        // is replaced.
        for (size_t k = 0; k < numLines; ++k)
            s.lineLengthMs[k] = a * r.lineLengthMs[k] + b * basePrimes[k];
        s.feedbackMatrix = r.feedbackMatrix;
        s.matrixBlend = influencePercent * 0.01f * maxMatrixBlend;
    }
    // The neutral scale is 1, hence the bare b: at 50 % influence a scale of 0.8 gives 0.9.
    for (size_t k = 0; k < numLines; ++k)
        s.lineDecayScale[k] = a * r.lineDecayScale[k] + b;

    // The analysis speaks in fractions (rates in tenths of the knob's range); the knobs in
    // percent and hertz.
    s.hfDamping = juce::jmin(s.hfDamping + 15.0f, a * 100.0f * r.hfDamping + b * s.hfDamping);
    // With the knob at 20 and full influence, an analysis of 0.9 would give 90 and is held at 35,
    // while 0.1 gives 10 and stands.
    s.lfDamping = juce::jmin(s.lfDamping + 15.0f, a * 100.0f * r.lfDamping + b * s.lfDamping);
    s.diffusion = a * 100.0f * r.diffusion + b * s.diffusion;
    s.modDepth = a * 100.0f * r.modDepth + b * s.modDepth;
    s.modRate = a * 10.0f * r.modRate + b * s.modRate;
    s.stereoWidth = a * 100.0f * r.stereoWidth + b * s.stereoWidth;
    return s;
}

} // namespace quellora
