#pragma once

#include "analysis/ExitCheck.h"
#include "analysis/ImageAnalysisResult.h"
#include "core/AnalysisModeCount.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace quellora
{

// The four mode analyses. Each takes the analyser's private ARGB copy of the picture and
// returns a complete record; a picture it cannot analyse, or an exit request, gives the
// default record. Pure and deterministic: the same picture always gives the same record.
ImageAnalysisResult analyseChromatic(const juce::Image& image, const ExitCheck& shouldExit);
ImageAnalysisResult analyseStructural(const juce::Image& image, const ExitCheck& shouldExit);
ImageAnalysisResult analyseSpectral(const juce::Image& image, const ExitCheck& shouldExit);
ImageAnalysisResult analyseTextural(const juce::Image& image, const ExitCheck& shouldExit);

// The common post-step: line lengths, normalised decay scales and the feedback matrix
// from a 16 x 16 thumbnail and the record's features. Sets hasLineData.
void deriveLineData(const juce::Image& image, ImageAnalysisResult& record);

// The modes in the order of the "Analysis Mode" choice: its names, the mode selector, the
// overlays, the CLI and the tests all iterate this table, so a mode is added here.
struct AnalysisMode
{
    const char* name;
    ImageAnalysisResult (*analyse)(const juce::Image& image, const ExitCheck& shouldExit);
};

inline constexpr std::array analysisModes{
    AnalysisMode{"Chromatic", analyseChromatic},
    AnalysisMode{"Structural", analyseStructural},
    AnalysisMode{"Spectral", analyseSpectral},
    AnalysisMode{"Textural", analyseTextural},
};
// The parameter table's choice is sized by the count in core; a mode added here goes there too.
static_assert(analysisModes.size() == (size_t)numAnalysisModes);

// Runs the analysis of the given mode index; any other index keeps the defaults.
ImageAnalysisResult analyseMode(int mode, const juce::Image& image, const ExitCheck& shouldExit);

} // namespace quellora
