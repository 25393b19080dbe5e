#pragma once

#include "CommandLine.h"
#include "ProcessorSetup.h"

#include <vector>

namespace quellora
{

// One input file and where its rendering goes.
struct RenderJob
{
    juce::File input;
    juce::File output;
    juce::int64 inputLength = -1; // what the input holds, once found out
};

// The output is always WAV: a file named -o must end in .wav, or nothing would say what it
// holds. Checked before anything is read.
juce::Result checkOutputName(const RenderOptions& options);

// Works out each input's output file (a file for one input, a folder for several) and
// checks that every input opens, before anything is written. A damaged input that can still
// be rendered adds a warning.
juce::Result planRenderJobs(const RenderOptions& options, std::vector<RenderJob>& jobs,
                            juce::StringArray& warnings);

// Made once, before the renders: parallel renders creating one folder at the same time race.
juce::Result createOutputFolders(const std::vector<RenderJob>& jobs);

// Renders every job with its own processor, up to maxParallel at once on their own threads;
// the processors are configured and their analyses awaited on this, the message thread.
// Returns the failures, one message per file that was not written.
juce::StringArray runRenderJobs(const std::vector<RenderJob>& jobs, const ProcessorSettings& settings,
                                const RenderOptions& options, int maxParallel);

} // namespace quellora
