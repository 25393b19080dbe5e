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
    const char* listensFor; // in a musician's words, for the mode selector's tooltip
};

inline constexpr std::array analysisModes{
    AnalysisMode{"Chromatic", analyseChromatic,
                 "the picture's tones and warmth: rich tones widen and diffuse the tail, warm colours "
                 "soften its damping, dark pictures darken it"},
    AnalysisMode{"Structural", analyseStructural,
                 "the picture's edges: busy pictures brighten the tail and move it more, edges in the "
                 "centre thin its diffusion, their direction shapes the decay"},
    AnalysisMode{"Spectral", analyseSpectral,
                 "the picture's dominant colours: warm ones keep the lows, cool ones keep the highs and "
                 "diffuse, colourful ones widen the tail and move it more"},
    AnalysisMode{"Textural", analyseTextural,
                 "the picture's texture: fine grain diffuses and brightens the tail, coarse grain damps "
                 "its lows, varied detail widens it"},
};
// The parameter table's choice is sized by the count in core; a mode added here goes there too.
static_assert(analysisModes.size() == (size_t)numAnalysisModes);

// Runs the analysis of the given mode index; any other index keeps the defaults.
ImageAnalysisResult analyseMode(int mode, const juce::Image& image, const ExitCheck& shouldExit);

} // namespace quellora
