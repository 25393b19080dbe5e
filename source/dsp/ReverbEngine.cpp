#include "dsp/ReverbEngine.h"

namespace quellora
{

void ReverbEngine::prepare(double newSampleRate, int)
{
    sampleRate = newSampleRate;
}

void ReverbEngine::reset() {}

void ReverbEngine::process(juce::AudioBuffer<float>&, const EngineSettings&) noexcept {}

} // namespace quellora
