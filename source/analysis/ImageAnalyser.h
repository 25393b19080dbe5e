#pragma once

#include "analysis/ExitCheck.h"
#include "analysis/ImageAnalysisResult.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>

namespace quellora
{

// Runs one picture analysis at a time on a background thread. A new job stops the running
// one and starts afresh, so only the last job of a burst publishes its record, which travels
// to the message thread by value inside a posted message.
class ImageAnalyser : public juce::Thread
{
public:
    using Completion = std::function<void(ImageAnalysisResult)>;
    // The mode analysis that run() performs before the line-data post-step.
    using ModeAnalysis = std::function<ImageAnalysisResult(int mode, const juce::Image&, const ExitCheck&)>;

    ImageAnalyser();
    ~ImageAnalyser() override;

    // Message thread. Stops a running job, takes a private ARGB copy of the picture and
    // starts the thread at background priority.
    void analyse(const juce::Image& picture, int analysisMode, Completion onComplete);

    float getProgress() const noexcept { return progress.load(); }

    // Replaces the mode analysis (tests use a slow one to provoke races). Message thread,
    // while no job runs.
    void setModeAnalysis(ModeAnalysis analysis);

    // Asks a running job to stop and joins its thread. Every loop of the analyses polls the
    // exit request, so this takes milliseconds; the thread is never killed, which could
    // leave the picture's memory in use, and two jobs never overlap.
    void stopAndJoin();

    void run() override;

private:
    juce::Image image;
    int mode = 0;
    Completion onComplete;
    ModeAnalysis modeAnalysis;
    std::atomic<float> progress{0.0f};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImageAnalyser)
};

} // namespace quellora
