#pragma once

#include "CommandLine.h"
#include "plugin/PluginProcessor.h"

#include <optional>

namespace quellora
{

// The settings every processor of one run receives, read and checked once before any
// processor exists, so that a bad state file or picture stops the run before anything is
// written.
struct ProcessorSettings
{
    std::optional<juce::MemoryBlock> state;
    std::optional<int> mode;
    std::optional<int> factoryPreset;
    std::vector<ParameterAssignment> assignments;
    juce::File picture;         // empty path: none
    juce::Image decodedPicture; // the picture, decoded once while checking it
    juce::String warning;       // worth telling the user, not worth stopping for
};

juce::Result loadProcessorSettings(const RenderOptions& options, ProcessorSettings& settings);

// Sets one parameter as a host does: through the parameter, in normalised form.
void setParameterValue(QuelloraProcessor& processor, ParameterIndex index, float value);

// Message thread. Restores the state, applies the factory preset, sets the mode and the parameters in
// command-line order, loads the picture (or analyses a picture from the state again in the final mode) and
// waits until the analysis result is active.
juce::Result configureProcessor(QuelloraProcessor& processor, const ProcessorSettings& settings);

// Message thread. Runs the message loop until the processor's analysis has finished and its
// result has been taken over. Returns at once when no picture is loaded.
juce::Result waitForAnalysis(QuelloraProcessor& processor, int timeoutMs = 120000);

ImageAnalysisResult readActiveResult(QuelloraProcessor& processor);

} // namespace quellora
