#pragma once

#include "SoakHost.h"
#include "SoakOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <random>

namespace quellora::soak
{

struct SoakResult
{
    std::uint64_t checksum = 0;
    double secondsPlayed = 0.0;
    long blocks = 0, blocksBeyondMaximum = 0;
    int editorOpenings = 0, pictureLoads = 0, stateRestores = 0, sampleRateChanges = 0;
    float largestOutput = 0.0f;
    juce::StringArray faults; // the first few; empty when the run passed
    long faultCount = 0;
};

// One soak run: a fresh plug-in instance played for the chosen length with events drawn from
// the seed. Everything random comes from the seed, and every hand-over between threads is
// waited for at a fixed point, so two runs with one seed give the same output bit for bit.
class SoakRun
{
public:
    SoakRun(const SoakOptions& options, juce::AudioPluginFormat& format, const juce::File& pictureFolder);

    SoakResult run();

private:
    void prepare(double sampleRate, int maximumBlock);
    void playBlock();
    void fillInput(int n);
    void checkOutput(int n);
    void automate();
    void openEditor();
    void closeEditor();
    void loadPicture();
    void saveAndRestoreState();
    void changeSampleRate();
    void waitForAnalysis(const ThreadCensus& before);
    void fault(const juce::String& what);
    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    void hash(const void* data, size_t size);

    const SoakOptions& options;
    juce::AudioPluginFormat& format;
    const juce::File pictureFolder;
    std::mt19937 random;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    // A second instance whose editor stays open: it keeps the plug-in's message loop on this
    // thread, so messages are handled only where the run pumps them.
    std::unique_ptr<juce::AudioPluginInstance> companion;
    std::unique_ptr<juce::AudioProcessorEditor> companionEditor, editor;
    double editorClosesAt = 0.0;
    juce::AudioBuffer<float> buffer{2, 4096};
    juce::MidiBuffer midi;
    double sampleRate = 48000.0;
    int maximumBlock = 512;
    int pictureCounter = 0;
    double signalPhase = 0.0;
    SoakResult result;
};

} // namespace quellora::soak
