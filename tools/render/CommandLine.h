#pragma once

#include "ParameterText.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace quellora
{

// The sample rates a file or a render may have.
constexpr int lowestSampleRate = 8000, highestSampleRate = 768000;

enum class SampleFormat
{
    int24,
    float32
};

// Everything one run of quellora-render was asked to do, checked for form but not yet
// against the file system.
struct RenderOptions
{
    juce::StringArray inputs;
    juce::String output;
    juce::String image;
    std::optional<int> mode;
    std::optional<int> factoryPreset; // position in the factory bank
    std::vector<ParameterAssignment> assignments;
    juce::String stateFile;
    juce::String saveStateFile;
    juce::String analysePicture;
    juce::String impulseResponseFile;
    int blockSize = 512;
    std::optional<double> sampleRate;
    SampleFormat format = SampleFormat::int24;
    int jobs = 0; // 0: one per core
    // Covers the output's 10 ms fade-in after preparing and the longest glide (100 ms).
    double preRollSeconds = 0.1;
    bool showHelp = false;
    bool showVersion = false;
    bool listParameters = false;
    bool listPresets = false;
};

// One argument as the system passes it: bytes meant as UTF-8. Bytes that are not valid UTF-8
// name no file JUCE could open, and its strings must not hold them, so they are refused.
juce::Result decodeArgument(const char* bytes, size_t numBytes, juce::String& argument);

juce::Result parseCommandLine(const juce::StringArray& arguments, RenderOptions& options);

juce::String usageText();

// "quellora-render 1.0.0": the plug-in's version, which this renderer is built with.
juce::String versionText();

} // namespace quellora
