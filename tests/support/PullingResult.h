#pragma once

#include "analysis/ImageAnalysisResult.h"

namespace quellora::testing
{

// A valid analysis result that pulls every knob the picture steers away from its default,
// and asks for more high damping than the picture may add.
inline ImageAnalysisResult pullingResult(bool hasLineData = false)
{
    ImageAnalysisResult r;
    r.valid = true;
    r.hasLineData = hasLineData;
    r.diffusion = 0.8f;
    r.hfDamping = 0.9f;
    r.lfDamping = 0.05f;
    r.modDepth = 0.6f;
    r.modRate = 0.3f;
    r.stereoWidth = 0.25f;
    for (size_t k = 0; k < 8; ++k)
    {
        r.lineDecayScale[k] = 0.5f + 0.1f * (float)k;
        r.lineLengthMs[k] = 30.0f + 5.0f * (float)k;
    }
    for (size_t i = 0; i < 64; ++i)
        r.feedbackMatrix[i] = 0.01f * (float)i;
    return r;
}

} // namespace quellora::testing
