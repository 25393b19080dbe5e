#pragma once

#include "dsp/EngineSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace quellora
{

// The stereo reverb. Placeholder until the engine lands: passes audio through unchanged.
class ReverbEngine
{
public:
    void prepare(double sampleRate, int maximumBlockSize);
    void reset();
    void process(juce::AudioBuffer<float>& buffer, const EngineSettings& settings) noexcept;

private:
    double sampleRate = 44100.0;
};

} // namespace quellora
