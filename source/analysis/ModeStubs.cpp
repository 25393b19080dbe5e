// Placeholder mode analyses until the real ones land: each returns the default record.
#include "analysis/AnalysisModes.h"

namespace quellora
{

ImageAnalysisResult analyseChromatic(const juce::Image&, const ExitCheck&)
{
    return {};
}
ImageAnalysisResult analyseStructural(const juce::Image&, const ExitCheck&)
{
    return {};
}
ImageAnalysisResult analyseSpectral(const juce::Image&, const ExitCheck&)
{
    return {};
}
ImageAnalysisResult analyseTextural(const juce::Image&, const ExitCheck&)
{
    return {};
}
void deriveLineData(const juce::Image&, ImageAnalysisResult&) {}

} // namespace quellora
