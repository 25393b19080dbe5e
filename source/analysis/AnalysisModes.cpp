/*
 * Turns a mode index into a call through the mode table, refusing indices outside it.
 */
#include "analysis/AnalysisModes.h"

namespace quellora
{

ImageAnalysisResult analyseMode(int mode, const juce::Image& image, const ExitCheck& shouldExit)
{
    if (mode < 0 || mode >= numAnalysisModes)
        return {};
    return analysisModes[(size_t)mode].analyse(image, shouldExit);
}

} // namespace quellora
