#pragma once

#include "analysis/ImageAnalysisResult.h"
#include "dsp/EngineSettings.h"

namespace quellora
{

// Where the picture's matrix stops: at full influence the mix is 65 % the picture's matrix
// and 35 % the lossless Hadamard mix, which keeps some density whatever the picture.
inline constexpr float maxMatrixBlend = 0.65f;

// Whether the picture moves the engine at all: a valid result and an influence above 0.
inline bool isSteering(const ImageAnalysisResult& picture, float influencePercent) noexcept
{
    return picture.valid && influencePercent * 0.01f > 0.0f;
}

// The knobs' settings with the picture's pull on them: at influencePercent (0..100) each value
// the picture moves (diffusion, damping, modulation, width, the lines' decay scales and, with
// line data, their lengths and mixing matrix) is blended from the knob toward the analysis.
// The picture may lower the damping freely but raise it by at most 15 points. An invalid
// result or no influence leaves the knobs as they are. Pure and allocation-free: the audio
// thread calls it for every block.
EngineSettings steer(const EngineSettings& knobs, const ImageAnalysisResult& picture,
                     float influencePercent) noexcept;

} // namespace quellora
