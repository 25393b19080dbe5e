#pragma once

#include "core/NetworkShape.h"

#include <array>

namespace quellora
{

// What one analysis of a picture proposes to the reverb. A plain, fixed-size value: it is
// copied between threads, never shared.
struct ImageAnalysisResult
{
    float overlayCentre = 0.5f;
    float diffusion = 0.5f;
    float hfDamping = 0.5f;
    float lfDamping = 0.3f;
    float modDepth = 0.2f;
    float modRate = 0.2f; // in units of 10 Hz
    float stereoWidth = 0.7f;
    float overlayScale = 0.5f;
    LineArray lineDecayScale{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    LineArray features{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    LineArray lineLengthMs = basePrimes;
    Matrix feedbackMatrix{}; // row-major, element (r, c) at 8r + c
    bool hasLineData = false;
    bool valid = false;
};

} // namespace quellora
