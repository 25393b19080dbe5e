#pragma once

#include "plugin/PluginProcessor.h"
#include "support/MessagePump.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quellora::testing
{

// Sets a parameter in its own unit through the host-facing parameter, as a host or the
// editor would.
inline void setParameter(QuelloraProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameterTree().getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
}

inline void setParameter(QuelloraProcessor& processor, ParameterIndex index, float plainValue)
{
    setParameter(processor, parameterTable[(size_t)index].id, plainValue);
}

inline void setAllParameters(QuelloraProcessor& processor,
                             const std::function<float(const ParameterSpec&)>& value)
{
    for (size_t i = 0; i < parameterTable.size(); ++i)
        setParameter(processor, (ParameterIndex)i, value(parameterTable[i]));
}

inline juce::MemoryBlock saveState(QuelloraProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

// A state block that names a picture: how a host gets a picture into the plug-in.
inline juce::MemoryBlock stateNaming(QuelloraProcessor& processor, const juce::File& picture)
{
    auto state = processor.parameterTree().copyState();
    state.setProperty("imageFilePath", picture.getFullPathName(), nullptr);
    juce::MemoryBlock block;
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary(*xml, block);
    return block;
}

// Waits until no analysis runs and a result has been taken over, then lets every message the
// analyser posted be handled. False if that did not happen in time.
inline bool waitForAnalysis(QuelloraProcessor& processor, int timeoutMs = 20000)
{
    const bool done = pumpUntil(
        [&] { return !processor.activity().analysing && processor.activeResult().valid; }, timeoutMs);
    pumpMessages(30);
    return done;
}

// Loads a picture file and waits for its analysis to be taken over.
inline bool loadPictureAndWait(QuelloraProcessor& processor, const juce::File& file)
{
    processor.loadImageFile(file);
    return waitForAnalysis(processor);
}

} // namespace quellora::testing
