/*
 * Reads the state file and picture once into settings, then applies those settings to a processor
 * and waits for its analysis. Analysis results arrive through the message loop, so the waiting
 * functions run that loop themselves and belong on the message thread. Loading comes first and
 * reports bad input; configuring then works from the loaded data, in an order where later steps
 * override earlier ones.
 */
#include "ProcessorSetup.h"

#include "analysis/ImageDecoding.h"
#include "core/RegularFile.h"
#include "plugin/FactoryPresets.h"
#include "plugin/StateCodec.h"

namespace quellora
{

// A missing or unreadable file and a block that is not a state are errors; a picture path in the
// state that no longer leads to a regular file only sets the warning.
static juce::Result loadStateBlock(const juce::File& file, juce::MemoryBlock& block, juce::String& warning)
{
    const auto path = file.getFullPathName();
    if (!file.exists())
        return juce::Result::fail("state file " + path + " does not exist");
    auto result = readRegularFile(file, (juce::int64)maxStateBytes, block);
    if (result.failed())
        return juce::Result::fail("cannot read state file " + result.getErrorMessage());

    // The processor ignores a block its state reader refuses without a word; here it is an
    // error, with the reader's reason.
    juce::String whyNot;
    const auto tree = readStateBlock(block.getData(), block.getSize(), whyNot);
    if (!tree.isValid())
        return juce::Result::fail("state file " + path + " is not a saved Quellora state: " + whyNot);

    const auto picture = tree.getProperty("imageFilePath").toString();
    // The absolute path test comes first because juce::File expects a full path and asserts in
    // debug builds on a relative one.
    if (picture.isNotEmpty() && !(juce::File::isAbsolutePath(picture) && isRegularFile(juce::File(picture))))
        warning = "the state names the picture " + picture + ", which is gone; rendering without it";
    return juce::Result::ok();
}

static juce::Result decodePicture(const juce::File& file, juce::Image& decoded)
{
    const auto path = file.getFullPathName();
    if (!file.existsAsFile())
        return juce::Result::fail("picture " + path + " does not exist");
    juce::String whyNot;
    decoded = decodeImageFile(file, whyNot);
    if (!decoded.isValid())
        return juce::Result::fail("picture " + path + " does not decode: " + whyNot);
    return juce::Result::ok();
}

// Returns at the first failure, leaving settings partly filled, so the caller must not use them
// then.
juce::Result loadProcessorSettings(const RenderOptions& options, ProcessorSettings& settings)
{
    if (options.stateFile.isNotEmpty())
    {
        juce::MemoryBlock block;
        auto result = loadStateBlock(juce::File::getCurrentWorkingDirectory().getChildFile(options.stateFile),
                                     block, settings.warning);
        if (result.failed())
            return result;
        settings.state = std::move(block);
    }
    // analysePicture wins over image when both are given.
    const auto picture = options.analysePicture.isNotEmpty() ? options.analysePicture : options.image;
    if (picture.isNotEmpty())
    {
        settings.picture = juce::File::getCurrentWorkingDirectory().getChildFile(picture);
        auto result = decodePicture(settings.picture, settings.decodedPicture);
        if (result.failed())
            return result;
    }
    settings.mode = options.mode;
    settings.factoryPreset = options.factoryPreset;
    settings.assignments = options.assignments;
    return juce::Result::ok();
}

void setParameterValue(QuelloraProcessor& processor, ParameterIndex index, float value)
{
    auto* parameter = processor.parameterTree().getParameter(parameterTable[(size_t)index].id);
    jassert(parameter != nullptr);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

juce::Result configureProcessor(QuelloraProcessor& processor, const ProcessorSettings& settings)
{
    if (settings.state.has_value())
        processor.setStateInformation(settings.state->getData(), (int)settings.state->getSize());
    if (settings.factoryPreset.has_value())
        processor.loadFactoryPreset(factoryPresets[(size_t)*settings.factoryPreset]);
    if (settings.mode.has_value())
        setParameterValue(processor, analysisMode, (float)*settings.mode);
    // Applied after the mode, so an assignment to the mode parameter wins over it, and of two
    // assignments to one parameter the later stays.
    for (const auto& assignment : settings.assignments)
        setParameterValue(processor, assignment.index, assignment.value);

    // A picture from the settings takes the place of the state's. It is loaded after the
    // parameters, so its analysis starts in the final mode.
    if (settings.picture != juce::File())
        processor.loadDecodedPicture(settings.picture, settings.decodedPicture);
    else if (processor.picture().isValid())
        processor.reanalyse(); // the state's picture, in the mode set above

    return waitForAnalysis(processor);
}

// Runs the message loop until everything posted before this call has been delivered.
static void deliverPendingMessages()
{
    // The flag is shared with the posted callback, so it stays alive until both are done with it.
    // Messages are delivered in order, so once the flag is set the earlier ones have been handled.
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([delivered] { delivered->store(true); });
    auto* messageManager = juce::MessageManager::getInstance();
    while (!delivered->load())
        messageManager->runDispatchLoopUntil(1);
}

ImageAnalysisResult readActiveResult(QuelloraProcessor& processor)
{
    return processor.activeResult();
}

juce::Result waitForAnalysis(QuelloraProcessor& processor, int timeoutMs)
{
    if (!processor.picture().isValid())
        return juce::Result::ok();

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    auto* messageManager = juce::MessageManager::getInstance();
    // Keeps the loop running in short slices instead of blocking, since the results are delivered
    // on this thread; the deadline is looked at between slices.
    while (processor.activity().analysing)
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return juce::Result::fail("the picture's analysis did not finish within " +
                                      juce::String(timeoutMs / 1000) + " s");
        messageManager->runDispatchLoopUntil(2);
    }
    // The finished job posted its record before its thread ended; delivering it triggers the
    // processor's update, which is posted in turn. Two rounds deliver both, and any older
    // record that was still in flight arrives before them, so the last one wins.
    deliverPendingMessages();
    deliverPendingMessages();

    // A loaded picture without a valid result is a failure too, so success with a picture means
    // that a result is there to read.
    if (!readActiveResult(processor).valid)
        return juce::Result::fail("the picture's analysis gave no result");
    return juce::Result::ok();
}

} // namespace quellora
