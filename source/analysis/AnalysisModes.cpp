#include "analysis/AnalysisModes.h"

namespace quellora
{

ImageAnalysisResult analyseMode(int mode, const juce::Image& image, const ExitCheck& shouldExit)
{
    switch (mode)
    {
        case 0:
            return analyseChromatic(image, shouldExit);
        case 1:
            return analyseStructural(image, shouldExit);
        case 2:
            return analyseSpectral(image, shouldExit);
        case 3:
            return analyseTextural(image, shouldExit);
        default:
            return {};
    }
}

} // namespace quellora
