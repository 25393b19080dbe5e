#pragma once

#include "plugin/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quellora::test
{

// A folder of its own for each test, removed with it.
struct TempFolder
{
    juce::TemporaryFile holder;
    juce::File folder;

    TempFolder() : folder(holder.getFile()) { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File file(const juce::String& name) const { return folder.getChildFile(name); }
};

// Writes a flat picture as PNG and returns its file.
inline juce::File writeFlatPng(const juce::File& file, int width, int height, juce::Colour colour)
{
    juce::Image picture(juce::Image::ARGB, width, height, true);
    picture.clear(picture.getBounds(), colour);
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(picture, out);
    out.flush();
    return file;
}

// Runs the message loop until the condition holds or the time is up.
inline bool pumpMessagesUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

inline void pumpMessages(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

inline void setParameter(QuelloraProcessor& processor, const char* id, float plainValue)
{
    auto* p = processor.parameterTree().getParameter(id);
    p->setValueNotifyingHost(p->convertTo0to1(plainValue));
}

inline juce::MemoryBlock saveState(QuelloraProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

// Waits for a started analysis to be taken over by the processor's asynchronous update.
inline bool waitForActiveResult(QuelloraProcessor& processor, int timeoutMs = 10000)
{
    return pumpMessagesUntil(
        [&] { return !processor.activity().analysing && processor.activeResult().valid; }, timeoutMs);
}

} // namespace quellora::test
