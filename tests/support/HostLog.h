#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quellora::testing
{

// Counts what the host hears from a parameter: value changes and gesture edges.
struct HostLog : juce::AudioProcessorParameter::Listener
{
    explicit HostLog(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~HostLog() override { parameter.removeListener(this); }
    void parameterValueChanged(int, float) override { ++values; }
    void parameterGestureChanged(int, bool) override { ++gestures; }

    juce::AudioProcessorParameter& parameter;
    int values = 0;
    int gestures = 0;
};

} // namespace quellora::testing
