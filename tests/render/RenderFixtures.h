#pragma once

#include "plugin/PluginProcessor.h"
#include "support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace quellora::testing
{

struct CliRun
{
    int exitCode = -1;
    juce::String output; // standard output, and standard error unless left out
};

// The arguments with each "@name" replaced by the path of that name inside the folder.
juce::StringArray inFolder(const juce::StringArray& arguments, const TempFolder& folder);

// Runs the built quellora-render with no display, as on a build server.
CliRun runCli(const juce::StringArray& arguments, bool withStandardError = true);

// Decaying noise bursts and a tone, deterministic for a seed.
juce::AudioBuffer<float> makeTestSignal(int numChannels, int numSamples, double sampleRate, int seed);
void writeAudioFile(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                    juce::AudioFormat& format, int bitsPerSample);
void writeFloatWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

struct AudioFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
};
AudioFile readAudioFile(const juce::File& file);

juce::MemoryBlock loadFileBytes(const juce::File& file);

// A colourful picture with edges and a gradient, written as PNG.
void writeTestPicture(const juce::File& file);

// What a host would do: the processor with its parameters set, picture analysed, prepared,
// silence played for a while before playback starts (output dropped), then the input in
// blocks and silence after it, for outputLength samples in all.
struct DirectSettings
{
    std::vector<std::pair<ParameterIndex, float>> values;
    juce::File picture;
    juce::MemoryBlock state;
    double preRollSeconds = 0.1; // the renderer's default
};
void applyDirectSettings(QuelloraProcessor& processor, const DirectSettings& settings);
juce::AudioBuffer<float> renderDirectly(const DirectSettings& settings, const juce::AudioBuffer<float>& input,
                                        double sampleRate, int blockSize, int outputLength);

// Largest absolute difference between two buffers, or infinity when their shapes differ.
float maxDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

} // namespace quellora::testing
