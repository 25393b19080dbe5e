#pragma once

#include "plugin/PluginProcessor.h"

#include <atomic>
#include <functional>

namespace quellora
{

// How the tail after the input is cut: it ends once half a second in a row stayed below
// -96 dBFS, and never runs longer than the processor's reported tail.
struct TailRule
{
    float silenceThreshold = juce::Decibels::decibelsToGain(-96.0f);
    double holdSeconds = 0.5;
};

// Fills the first numSamples of both channels of a block with the next input.
using BlockSource = std::function<bool(juce::AudioBuffer<float>& block, int numSamples)>;
// Takes numSamples of output from the start of a block.
using BlockSink = std::function<bool(const juce::AudioBuffer<float>& block, int numSamples)>;

struct RenderRequest
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    juce::int64 inputLength = 0;
    juce::int64 preRollLength = 0; // silent samples played and dropped before the input
    TailRule tail;
    std::atomic<juce::int64>* samplesDone = nullptr; // progress, may be null
};

// Drives the processor as a host does when it bounces offline: set the play configuration,
// prepare, play the pre-roll's silence and drop it, then one processBlock per block of the
// chosen size (the last one shorter), then silent blocks for the tail. The output starts at
// the input's first sample and holds the input length plus the tail up to its last audible
// sample.
juce::Result renderWithTail(QuelloraProcessor& processor, const RenderRequest& request,
                            const BlockSource& source, const BlockSink& sink);

} // namespace quellora
