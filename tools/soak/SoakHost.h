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

// The process's threads at one moment. A picture analysis runs on a thread of its own, which
// names itself only once it has been scheduled: until then it carries the name of the thread
// that started it. So an analysis counts as running while a thread carries the analyser's
// name or while a thread started since the census is still alive, named or not.
class ThreadCensus
{
public:
    ThreadCensus();

    bool analysisRunning() const;

private:
    juce::StringArray threadsAtCensus; // the task IDs under /proc/self/task
};

// Runs the host's message loop for about the given time.
void pumpMessages(int milliseconds);

} // namespace quellora::soak
