/*
 * Plays the host's part for the soak runs: it loads the plug-in, unpacks and repacks its saved
 * state, and tells whether a picture analysis is still running. State passes through two layers,
 * an outer XML block from the hosting code and the plug-in's own XML encoded as text inside it.
 * Analyses are detected from outside, by comparing the process's threads with an earlier list.
 */
#include "SoakHost.h"

namespace quellora::soak
{

std::unique_ptr<juce::AudioPluginInstance> loadPlugin(juce::AudioPluginFormat& format,
                                                      const juce::File& bundle, double sampleRate,
                                                      int blockSize, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, bundle.getFullPathName());
    if (types.isEmpty())
    {
        error = "no plug-in found in " + bundle.getFullPathName();
        return {};
    }
    // Only the first type found in the bundle is used.
    auto instance = format.createInstanceFromDescription(*types[0], sampleRate, blockSize, error);
    // Callers print error when they get null, so a null result must never come with an empty
    // message.
    if (instance == nullptr && error.isEmpty())
        error = "the plug-in could not be instantiated";
    return instance;
}

namespace
{

juce::XmlElement* componentChild(juce::XmlElement& hostState)
{
    return hostState.getChildByName("IComponent");
}

} // namespace

std::unique_ptr<juce::XmlElement> pluginStateOf(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostBlock;
    instance.getStateInformation(hostBlock);
    // Unwraps from the outside in: binary to host XML, the IComponent text to bytes, those bytes
    // to the plug-in's XML. A layer that cannot be read gives null.
    auto hostState = juce::AudioProcessor::getXmlFromBinary(hostBlock.getData(), (int)hostBlock.getSize());
    if (hostState == nullptr || componentChild(*hostState) == nullptr)
        return {};
    juce::MemoryBlock component;
    if (!component.fromBase64Encoding(componentChild(*hostState)->getAllSubText()))
        return {};
    return juce::AudioProcessor::getXmlFromBinary(component.getData(), (int)component.getSize());
}

void restorePluginState(juce::AudioPluginInstance& instance, const juce::XmlElement& pluginState)
{
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary(pluginState, component);

    // The reverse of pluginStateOf: the child's name must match the one componentChild looks up,
    // and the text must come from toBase64Encoding, whose JUCE format with a leading byte count is
    // what fromBase64Encoding expects.
    juce::XmlElement hostState("VST3PluginState");
    hostState.createNewChildElement("IComponent")->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock hostBlock;
    juce::AudioProcessor::copyXmlToBinary(hostState, hostBlock);
    instance.setStateInformation(hostBlock.getData(), (int)hostBlock.getSize());
}

namespace
{

juce::Array<juce::File> threadFolders()
{
    // Linux lists a process's threads under /proc/self/task/<id>, each with its name (cut to
    // 15 characters) in comm.
    return juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false);
}

} // namespace

ThreadCensus::ThreadCensus()
{
    // Folder names are the thread IDs. Take the census before the action that may start an
    // analysis, or the new thread counts as an old one until it has its name.
    for (const auto& thread : threadFolders())
        threadsAtCensus.add(thread.getFileName());
}

bool ThreadCensus::analysisRunning() const
{
    // Cut like the kernel's copy, giving "QuelloraImageAn"; the full name would never match.
    const auto analyserName = juce::String("QuelloraImageAnalyser").substring(0, 15);
    // An ID absent from the census is enough by itself, so comm is read only for older threads;
    // trim removes its trailing newline. Without /proc/self/task the list is empty and the answer
    // is false.
    for (const auto& thread : threadFolders())
        if (!threadsAtCensus.contains(thread.getFileName()) ||
            thread.getChildFile("comm").loadFileAsString().trim() == analyserName)
            return true;
    return false;
}

void pumpMessages(int milliseconds)
{
    // Must run on the message thread, as it dispatches that thread's queue.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

} // namespace quellora::soak
