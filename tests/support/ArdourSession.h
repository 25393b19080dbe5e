#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace quellora::testing
{

// Ardour 7's headless tools (the Lua session runner, the session exporter and the VST3
// scanner), where Debian installs them.
struct ArdourTools
{
    juce::File lua;
    juce::File exporter;
    juce::File vst3Scanner;
    juce::File libraries; // the scanner runs with these on its library path

    static std::optional<ArdourTools> find();
};

// An Ardour session in a folder of its own: one stereo track plays a region from the
// session's start through Quellora's VST3 into the master bus, fader and pan left alone.
// Every tool runs with a private home, so Ardour's settings, caches and the plug-in folders
// it scans for the user are all inside it: nothing of the user's is read or written.
class ArdourSession
{
public:
    ArdourSession(ArdourTools tools, const juce::File& home, const juce::File& folder);

    // Copies a VST3 bundle into the private ~/.vst3 and has Ardour's scanner index it.
    juce::Result installPlugin(const juce::File& vst3Bundle);

    // Creates and saves the session with the plug-in on the track, its parameters set by
    // name to normalised values, as a host sets them.
    juce::Result create(double sampleRate, const std::vector<std::pair<juce::String, double>>& parameters);

    // Puts two mono files of length samples (a file per channel, as Ardour keeps what it
    // imports) on the track from the session's start, with no region fades; the session
    // ends tailLength samples after them.
    juce::Result placeAudio(const juce::File& left, const juce::File& right, int length, int tailLength);

    // Exports the session from the master bus as a 32-bit float WAV.
    juce::Result exportTo(const juce::File& wav);

private:
    juce::Result run(const juce::String& what, const juce::StringArray& command);

    ArdourTools tools;
    juce::File home;
    juce::File folder;
    juce::String name; // Ardour names the session's media folders after the session's folder
    const juce::String trackName{"Reverb"};
};

} // namespace quellora::testing
