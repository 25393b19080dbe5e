#pragma once

#include "plugin/PluginProcessor.h"

#include <vector>

namespace quellora
{

// The stereo response of the current settings to a unit impulse on both channels.
struct ImpulseResponse
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 48000.0;
};

// Renders the impulse response as a host would: the impulse follows half a second of
// silence, so that the fade-in after preparation and the settling of the settings are over,
// and that lead-in is not part of the response. The impulse is half scale, so that the
// output limiter stays out of the way, and the response is scaled back by two.
juce::Result renderImpulseResponse(QuelloraProcessor& processor, double sampleRate, int blockSize,
                                   ImpulseResponse& response);

// The decay of a response: its energy envelope, the backward-integrated decay curve and the
// reverberation time read from it.
struct DecayMeasurement
{
    double windowSeconds = 0.01;
    std::vector<float> envelopeDb;   // energy per window, 0 dB at the loudest window
    std::vector<float> decayCurveDb; // Schroeder integral per window, 0 dB at the start
    double rt60Seconds = -1.0;       // negative when the decay is too short to measure
    juce::String rt60Method;         // "T30", "T20" or "T10": the span of the fit
    double fitStartSeconds = 0.0, fitEndSeconds = 0.0, fitStartDb = 0.0, fitSlopeDbPerSecond = 0.0;
    float endLevelDb = -200.0f; // envelope of the last window: high when the response was cut while loud
};

DecayMeasurement measureDecay(const ImpulseResponse& response);

// "2.41 s (T30)", or why there is no figure.
juce::String describeRt60(const DecayMeasurement& decay);

} // namespace quellora
