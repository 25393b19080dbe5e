/*
 * Runs a picture analysis on a background thread and posts the finished record to the message
 * thread. analyse() joins the previous job before it replaces the image, mode and callback, so
 * run() can use these members without a lock; progress is atomic because it can be read while the
 * job runs.
 */
#include "analysis/ImageAnalyser.h"

#include "analysis/AnalysisModes.h"

namespace quellora
{

static juce::Image makePrivateArgbCopy(const juce::Image& picture)
{
    if (!picture.isValid())
        return {};
    auto converted = picture.convertedToFormat(juce::Image::ARGB);
    // convertedToFormat shares the pixels when the format already matches.
    return converted.getPixelData() == picture.getPixelData() ? converted.createCopy() : converted;
}

ImageAnalyser::ImageAnalyser() : juce::Thread("QuelloraImageAnalyser"), modeAnalysis(analyseMode) {}

void ImageAnalyser::setModeAnalysis(ModeAnalysis analysis)
{
    stopAndJoin();
    modeAnalysis = analysis ? std::move(analysis) : ModeAnalysis(analyseMode);
}

ImageAnalyser::~ImageAnalyser()
{
    // The join must come before the members are destroyed, since run() uses them.
    stopAndJoin();
}

void ImageAnalyser::stopAndJoin()
{
    signalThreadShouldExit();
    waitForThreadToExit(-1);
}

void ImageAnalyser::analyse(const juce::Image& picture, int analysisMode, Completion completion)
{
    stopAndJoin();

    // A private deep copy: the job never sees later changes to the caller's picture.
    image = makePrivateArgbCopy(picture);
    mode = analysisMode;
    onComplete = std::move(completion);
    progress.store(0.0f);

    if (!isThreadRunning())
        startThread(juce::Thread::Priority::background);
}

void ImageAnalyser::run()
{
    if (!image.isValid())
        return;

    progress.store(0.05f);
    const ExitCheck shouldExit(*this);

    ImageAnalysisResult record = modeAnalysis(mode, image, shouldExit);
    // A stopped analysis may have returned an incomplete record, so it is dropped and the callback
    // is not called.
    if (shouldExit())
        return;

    deriveLineData(image, record);
    record.valid = true;
    progress.store(1.0f);

    auto callback = std::move(onComplete);
    onComplete = nullptr;
    // The message owns the callback and the record and does not capture this, so it can be
    // delivered after the analyser is gone.
    juce::MessageManager::callAsync(
        [callback = std::move(callback), record]() mutable
        {
            if (callback)
                callback(record);
        });
}

} // namespace quellora
