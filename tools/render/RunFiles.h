#pragma once

#include "CommandLine.h"
#include "RenderJobs.h"

#include <vector>

namespace quellora
{

juce::File fromWorkingDirectory(const juce::String& path);

// The plot that --impulse-response writes beside its WAV.
juce::File impulseResponsePlotFile(const juce::File& wav);

// One file of a run, with what it is to the user, for messages: "the input", "--save-state".
struct RunFile
{
    juce::String role;
    juce::File file;
};

// Before anything is written: every file the run writes must be a regular file or not exist
// yet, must not be a file the run reads, and must not be another file the run writes. Files
// are compared by what they are, not by how their paths are spelt.
juce::Result checkFilesToWrite(const std::vector<RunFile>& reads, const std::vector<RunFile>& writes);

// The same for a whole run: inputs, --state and --image against the renders, --save-state and
// the impulse response with its plot.
juce::Result checkRunFiles(const RenderOptions& options, const std::vector<RenderJob>& jobs);

} // namespace quellora
