/*
 * Runs picture analyses on a background thread, through an analyser alone and through a whole
 * processor, and checks which record is delivered and when. A deliberately slow analysis gives the
 * tests time to supersede a job, read its progress or destroy its owner halfway. Results arrive
 * through the message loop, so a test has to pump it to see them, and it pumps on for a while
 * where a late result would be an error. The final test follows a delivered record into the engine
 * settings.
 */
#include "dsp/EngineSettings.h"
#include "support/MessagePump.h"
#include "support/ProcessorHelpers.h"
#include "support/RecordChecks.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace quellora;
using namespace quellora::testing;

namespace
{

// A mode analysis that takes its time and stops at the exit request, like the real ones; it
// marks its record with the mode so that a test sees which job published.
struct SlowAnalysis
{
    // Atomic because the analysis thread counts while the test thread reads. A job that is told to
    // stop raises started but not finished, and the tests tell the two outcomes apart by that
    // difference.
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    // A plain int that the job reads as it starts, so a test changes it before it hands over any
    // work.
    int durationMs = 300;

    ImageAnalyser::ModeAnalysis function()
    {
        // The function captures this object by pointer, so the object has to stay alive for as
        // long as a job may still be running.
        return [this](int mode, const juce::Image&, const ExitCheck& shouldExit)
        {
            ++started;
            ImageAnalysisResult record;
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)durationMs;
            while (juce::Time::getMillisecondCounter() < end)
            {
                // Asked about once a millisecond, so a superseded job ends soon after the request
                // instead of sleeping out its full time. It leaves with a default record and
                // without counting as finished.
                if (shouldExit())
                    return ImageAnalysisResult();
                juce::Thread::sleep(1);
            }
            record.overlayCentre = (float)mode;
            ++finished;
            return record;
        };
    }
};

juce::Image flatPicture()
{
    return makeFlatPicture(16, 16, juce::Colours::darkgrey, juce::Image::RGB);
}

} // namespace

TEST(Analyser, BurstOfJobsPublishesOnlyTheLast)
{
    ImageAnalyser analyser;
    SlowAnalysis slow;
    analyser.setModeAnalysis(slow.function());

    std::vector<int> published;
    std::vector<float> marks;
    // The job number doubles as the analysis mode, so the mark in the record and the captured
    // number must agree on which job was delivered.
    for (int job = 0; job < 4; ++job)
        analyser.analyse(flatPicture(), job,
                         [&, job](ImageAnalysisResult r)
                         {
                             published.push_back(job);
                             marks.push_back(r.overlayCentre);
                         });

    // Waits for the thread to end as well as for a result, so that the counts below are final.
    ASSERT_TRUE(pumpUntil([&] { return !published.empty() && !analyser.isThreadRunning(); }));
    // Gives a stray result of jobs 0 to 2 the chance to arrive; without this the check could pass
    // too early.
    pumpMessages(50);
    EXPECT_EQ(published, std::vector<int>{3});
    EXPECT_EQ(marks, std::vector<float>{3.0f});
    // The three earlier jobs were either stopped at their exit check or never began, so only the
    // last one ran to its end.
    EXPECT_EQ(slow.finished.load(), 1);
    EXPECT_FLOAT_EQ(analyser.getProgress(), 1.0f);
}

TEST(Analyser, ProgressReadsZeroThenFiveHundredthsThenOne)
{
    ImageAnalyser analyser;
    SlowAnalysis slow;
    analyser.setModeAnalysis(slow.function());

    bool done = false;
    analyser.analyse(flatPicture(), 0,
                     [&](ImageAnalysisResult r)
                     {
                         done = true;
                         EXPECT_TRUE(r.valid);
                     });
    const auto first = analyser.getProgress();
    // The thread may or may not have reached the analysis by now, so both readings are right at
    // this point.
    EXPECT_TRUE(first == 0.0f || first == 0.05f);
    ASSERT_TRUE(pumpUntil([&] { return slow.started.load() > 0; }));
    // The analysis has begun and lasts 300 ms, which leaves time to read the progress while it is
    // still inside.
    EXPECT_FLOAT_EQ(analyser.getProgress(), 0.05f);
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_FLOAT_EQ(analyser.getProgress(), 1.0f);
}

TEST(Analyser, DestroyingTheProcessorDuringAnAnalysisWaitsAndDeliversNothing)
{
    TempFolder temp;
    const auto picture = writePng(makeFlatPicture(16, 16, juce::Colours::red), temp.file("p.png"));
    // Declared outside the block so that it outlives the processor: the job uses it until the
    // destructor has waited, and its counters are read after that.
    SlowAnalysis slow;
    {
        QuelloraProcessor processor;
        processor.setModeAnalysis(slow.function());
        processor.loadImageFile(picture);
        // Destroying the processor before the job has begun would not exercise the wait, so the
        // test holds on until the analysis is running.
        ASSERT_TRUE(pumpUntil([&] { return slow.started.load() > 0; }));
        EXPECT_TRUE(processor.activity().analysing);
    }
    // The superseded job stopped at its exit check and published nothing.
    pumpMessages(100);
    EXPECT_EQ(slow.finished.load(), 0);
}

TEST(Analyser, ResultInFlightNeverReachesADestroyedProcessor)
{
    TempFolder temp;
    const auto picture = writePng(makeFlatPicture(16, 16, juce::Colours::red), temp.file("p.png"));
    {
        QuelloraProcessor processor;
        processor.loadImageFile(picture);
        // Let the job finish and post its message, then destroy before delivery.
        ASSERT_TRUE(pumpUntil([&] { return !processor.activity().analysing; }, 5000));
        // Sleeping does not run the message loop, so a message posted in this time is still queued
        // when the block ends.
        juce::Thread::sleep(20);
    }
    pumpMessages(100); // delivers into the guard, not into freed memory
    SUCCEED();
}

TEST(Analyser, LoadingASecondPictureDuringAnAnalysisPublishesOnlyTheSecond)
{
    TempFolder temp;
    const auto first = writePng(makeFlatPicture(16, 16, juce::Colours::red), temp.file("first.png"));
    const auto second = writePng(makeFlatPicture(20, 10, juce::Colours::blue), temp.file("second.png"));
    QuelloraProcessor processor;
    SlowAnalysis slow;
    processor.setModeAnalysis(slow.function());

    processor.loadImageFile(first);
    // Makes sure the second picture interrupts a running job instead of replacing one that has not
    // begun.
    ASSERT_TRUE(pumpUntil([&] { return slow.started.load() == 1; }));
    // The first job began in mode 0, so a mark of 3 can only come from the job of the second
    // picture.
    setParameter(processor, "analysisMode", 3.0f);
    ASSERT_TRUE(loadPictureAndWait(processor, second));
    pumpMessages(50);
    EXPECT_EQ(slow.finished.load(), 1);
    EXPECT_FLOAT_EQ(processor.activeResult().overlayCentre, 3.0f);
    EXPECT_EQ(processor.getImageFilePath(), second.getFullPathName());
    EXPECT_EQ(processor.picture().getWidth(), 20);
}

TEST(Analyser, ModeChangeTakesEffectOnlyWithReanalyse)
{
    TempFolder temp;
    const auto picture = writePng(makeFlatPicture(16, 16, juce::Colours::green), temp.file("p.png"));
    QuelloraProcessor processor;
    SlowAnalysis slow;
    // Short enough that the 100 ms of pumping below would reveal a job started by the mode change
    // itself.
    slow.durationMs = 20;
    processor.setModeAnalysis(slow.function());
    ASSERT_TRUE(loadPictureAndWait(processor, picture));
    EXPECT_FLOAT_EQ(processor.activeResult().overlayCentre, 0.0f);

    setParameter(processor, "analysisMode", 1.0f);
    pumpMessages(100);
    EXPECT_EQ(slow.started.load(), 1);

    processor.reanalyse();
    ASSERT_TRUE(pumpUntil([&] { return processor.activeResult().overlayCentre == 1.0f; }));
    EXPECT_EQ(slow.started.load(), 2);
}

TEST(Analyser, ReanalyseWithoutPictureAndFailedDecodesChangeNothing)
{
    TempFolder temp;
    QuelloraProcessor processor;
    processor.reanalyse();
    EXPECT_FALSE(processor.activity().analysing);
    EXPECT_FLOAT_EQ(processor.activity().progress, 0.0f);

    const auto good = writePng(makeFlatPicture(16, 16, juce::Colours::white), temp.file("good.png"));
    ASSERT_TRUE(loadPictureAndWait(processor, good));
    const auto before = processor.activeResult();

    const auto text = temp.file("notes.png");
    text.replaceWithText("not a picture");
    // Three ways to fail: a file with a picture's name but no picture in it, a path with no file,
    // and a folder.
    for (const auto& bad : {text, temp.file("missing.png"), temp.folder()})
    {
        processor.loadImageFile(bad);
        // Checked without pumping, so a bad file must be turned down within the call, before an
        // analysis is started.
        EXPECT_FALSE(processor.activity().analysing);
        EXPECT_EQ(processor.getImageFilePath(), good.getFullPathName());
        EXPECT_EQ(processor.picture().getWidth(), 16);
        const auto after = processor.activeResult();
        EXPECT_TRUE(sameBits(after, before));
    }
}

TEST(Analyser, TheDeliveredResultFeedsTheEngineSettings)
{
    TempFolder temp;
    const auto picture = writePng(makeFlatPicture(16, 16, juce::Colours::white), temp.file("p.png"));
    QuelloraProcessor processor;
    ASSERT_TRUE(loadPictureAndWait(processor, picture));
    EXPECT_TRUE(processor.activeResult().valid);

    // With the influence at zero the record does not steer anything.
    EngineSettings settings;
    processor.fillEngineSettings(settings);
    EXPECT_FALSE(settings.hasLineData);
    EXPECT_FLOAT_EQ(settings.diffusion, 50.0f);

    setParameter(processor, "imageInfluence", 100.0f);
    // A fresh object, so nothing from the fill at zero influence can be mistaken for a steered
    // value.
    EngineSettings steered;
    processor.fillEngineSettings(steered);
    // The record holds shares of the knob's range: a diffusion of 0.8 would become 80, and a
    // modRate of 0.3 would become 3 Hz.
    EXPECT_FLOAT_EQ(steered.diffusion, 100.0f * processor.activeResult().diffusion);
    EXPECT_FLOAT_EQ(steered.modRate, 10.0f * processor.activeResult().modRate);
}
