#pragma once

#include "dsp/ReverbEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace quellora::enginetest
{

// Deterministic white noise in -amplitude..amplitude.
inline void fillNoise(juce::AudioBuffer<float>& buffer, uint32_t seed, float amplitude = 0.5f)
{
    juce::Random random((juce::int64)seed);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

// Settings that leave every early sample to the network alone: no pre-delay, no early
// reflections, all wet.
inline EngineSettings wetOnlySettings()
{
    EngineSettings s;
    s.preDelay = 0.0f;
    s.earlyReflMix = 0.0f;
    s.wetDryMix = 100.0f;
    return s;
}

// Runs the engine over silence until every smoother has reached the settings.
inline void settle(ReverbEngine& engine, const EngineSettings& s, int blockSize = 512, int samples = 8192)
{
    juce::AudioBuffer<float> silence(2, blockSize);
    for (int done = 0; done < samples; done += blockSize)
    {
        silence.clear();
        engine.process(silence, s);
    }
}

// Processes `input` block by block and returns the output channels one after the other.
inline std::vector<float> render(ReverbEngine& engine, const juce::AudioBuffer<float>& input,
                                 const EngineSettings& s, int blockSize)
{
    const int channels = input.getNumChannels();
    const int total = input.getNumSamples();
    std::vector<float> out((size_t)(channels * total));
    juce::AudioBuffer<float> block(channels, blockSize);
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int n = std::min(blockSize, input.getNumSamples() - start);
        block.setSize(channels, n, false, false, true);
        for (int c = 0; c < channels; ++c)
            block.copyFrom(c, 0, input, c, start, n);
        engine.process(block, s);
        for (int c = 0; c < channels; ++c)
            std::copy(block.getReadPointer(c), block.getReadPointer(c) + n, out.begin() + c * total + start);
    }
    return out;
}

inline bool bitIdentical(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace quellora::enginetest
