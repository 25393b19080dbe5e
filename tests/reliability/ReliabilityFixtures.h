#pragma once

#include "analysis/AnalysisModes.h"
#include "analysis/ImageAnalysisResult.h"
#include "plugin/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <random>

namespace quellora::reliability
{

// A picture with gradients, stripes and noise from a seed, so that every analysis mode has
// something to measure and different seeds give different records.
inline juce::Image makePicture(unsigned seed, int width, int height)
{
    juce::Image picture(juce::Image::ARGB, width, height, true);
    std::mt19937 random(seed);
    const int stripe = 2 + (int)(random() % 9);
    const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto noise = (juce::uint8)(random() & 0x3f);
            const auto red = (juce::uint8)((255 * x) / juce::jmax(1, width - 1));
            const auto green = (juce::uint8)(((x / stripe) % 2) * 180 + noise);
            const auto blue = (juce::uint8)((255 * y) / juce::jmax(1, height - 1) ^ (seed & 0xff));
            bitmap.setPixelColour(x, y, juce::Colour(red, green, blue));
        }
    return picture;
}

// Writes the picture as a PNG file; the caller owns the folder it lands in.
inline juce::File writePng(const juce::Image& picture, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream(picture, out))
        return {};
    return file;
}

// A fresh folder under the system's temporary folder, removed with its contents.
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("quellora-reliability", "", false))
    {
        folder.createDirectory();
    }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File getChildFile(const juce::String& name) const { return folder.getChildFile(name); }

    const juce::File folder;
};

// What the analyser publishes for a picture in a mode: the same pure functions, run here.
inline ImageAnalysisResult expectedRecord(const juce::Image& picture, int mode)
{
    auto argb = picture.convertedToFormat(juce::Image::ARGB).createCopy();
    auto record = analyseMode(mode, argb, ExitCheck{});
    deriveLineData(argb, record);
    record.valid = true;
    return record;
}

inline bool sameRecord(const ImageAnalysisResult& a, const ImageAnalysisResult& b)
{
    return a.overlayCentre == b.overlayCentre && a.diffusion == b.diffusion && a.hfDamping == b.hfDamping &&
           a.lfDamping == b.lfDamping && a.modDepth == b.modDepth && a.modRate == b.modRate &&
           a.stereoWidth == b.stereoWidth && a.overlayScale == b.overlayScale &&
           a.lineDecayScale == b.lineDecayScale && a.features == b.features &&
           a.lineLengthMs == b.lineLengthMs && a.feedbackMatrix == b.feedbackMatrix &&
           a.hasLineData == b.hasLineData && a.valid == b.valid;
}

// Runs the message loop until the condition holds or the time is up.
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    }
    return true;
}

// The analyser has stopped and every message it posted has been handled.
inline bool settleAnalysis(QuelloraProcessor& processor, int timeoutMs = 20000)
{
    const bool stopped = pumpUntil([&] { return !processor.activity().analysing; }, timeoutMs);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    return stopped;
}

inline ImageAnalysisResult copyActiveResult(QuelloraProcessor& processor)
{
    return processor.activeResult();
}

// Sets a parameter in its own unit, as a host or the editor would.
inline void setParameter(QuelloraProcessor& processor, ParameterIndex index, float value)
{
    auto* parameter = processor.parameterTree().getParameter(parameterTable[(size_t)index].id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

inline void setAllParameters(QuelloraProcessor& processor,
                             const std::function<float(const ParameterSpec&)>& value)
{
    for (size_t i = 0; i < parameterTable.size(); ++i)
        setParameter(processor, (ParameterIndex)i, value(parameterTable[i]));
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

} // namespace quellora::reliability
