#pragma once

#include "analysis/ImageAnalysisResult.h"

#include <juce_core/juce_core.h>

namespace quellora
{

// The whole analysis record as a JSON object, one member per field under the field's name.
juce::var analysisToJson(const ImageAnalysisResult& record);

} // namespace quellora
