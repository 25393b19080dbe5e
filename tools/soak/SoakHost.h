#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quellora::soak
{

// Loads the plug-in bundle through JUCE's VST3 hosting, as a host would.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin(juce::AudioPluginFormat& format,
                                                      const juce::File& bundle, double sampleRate,
                                                      int blockSize, juce::String& error);

// The host's state block wraps the plug-in's own state (the component state); these reach
// into it, which is what a project file would carry.
std::unique_ptr<juce::XmlElement> pluginStateOf(juce::AudioPluginInstance& instance);
void restorePluginState(juce::AudioPluginInstance& instance, const juce::XmlElement& pluginState);

// True while a picture analysis of any plug-in instance in this process is running; the
// analyser threads carry the plug-in's thread name.
bool analysisRunning();

// Runs the host's message loop for about the given time.
void pumpMessages(int milliseconds);

} // namespace quellora::soak
