#include "support/HostXErrors.h"
#include "ReliabilityFixtures.h"
#include "analysis/ImageDecoding.h"
#include "update/VersionChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace quellora;
using namespace quellora::testing;

namespace
{

// A host's audio thread: plays blocks as fast as it can until stopped, so every exchange with
// the message thread (the result lock, the parameter atomics) is raced.
class AudioThread
{
public:
    explicit AudioThread(QuelloraProcessor& p) : processor(p)
    {
        processor.prepareToPlay(48000.0, 256);
        worker = std::thread([this] { run(); });
    }
    ~AudioThread() { stop(); }

    void stop()
    {
        running.store(false);
        if (worker.joinable())
            worker.join();
    }

    std::atomic<long> blocks{0};
    std::atomic<bool> sawNonFinite{false};

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        int n = 1;
        while (running.load())
        {
            n = (n + 37) % 256 + 1;
            buffer.setSize(2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample(ch, i, ((i + ch) % 19 == 0) ? 0.5f : 0.0f);
            processor.processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (!std::isfinite(buffer.getSample(ch, i)))
                        sawNonFinite.store(true);
            blocks.fetch_add(1);
        }
    }

    QuelloraProcessor& processor;
    std::atomic<bool> running{true};
    std::thread worker;
};

struct Pictures
{
    Pictures()
    {
        for (unsigned i = 0; i < 4; ++i)
        {
            files.push_back(writePng(makePicture(i + 1, 120 + 40 * (int)i, 90 + 20 * (int)i),
                                     folder.file("picture" + juce::String(i) + ".png")));
            // What the processor will see: the file as the product decodes it.
            images.push_back(decodeImageFile(files.back()));
        }
    }
    TempFolder folder;
    std::vector<juce::Image> images;
    std::vector<juce::File> files;
};

// Four pictures on disk and a processor steered by them while an audio thread plays.
struct PlayingProcessor
{
    explicit PlayingProcessor(float influence)
    {
        setParameter(processor, imageInfluence, influence);
        audio = std::make_unique<AudioThread>(processor);
    }

    Pictures pictures;
    QuelloraProcessor processor;
    std::unique_ptr<AudioThread> audio;
};

} // namespace

// A burst of loads and re-analyses while the audio thread plays: only the last job publishes,
// and what it publishes is exactly the record of the last picture in the last mode.
TEST(ThreadedAnalysis, BurstOfJobsPublishesOnlyTheLastOne)
{
    PlayingProcessor playing(100.0f);
    auto& processor = playing.processor;
    auto& pictures = playing.pictures;
    auto& audio = *playing.audio;

    for (int round = 0; round < 3; ++round)
    {
        int lastPicture = 0, lastMode = 0;
        for (int job = 0; job < 24; ++job)
        {
            lastMode = (job * 3 + round) % 4;
            setParameter(processor, analysisMode, (float)lastMode);
            if (job % 3 == 2)
                processor.reanalyse();
            else
            {
                lastPicture = (job + round) % 4;
                processor.loadImageFile(pictures.files[(size_t)lastPicture]);
            }
            if (job % 5 == 0)
                pumpMessages(1);
        }
        ASSERT_TRUE(waitForAnalysis(processor));
        SCOPED_TRACE("round " + juce::String(round));
        EXPECT_TRUE(sameBits(processor.activeResult(),
                             expectedRecord(pictures.images[(size_t)lastPicture], lastMode)));
        EXPECT_EQ(processor.getImageFilePath(), pictures.files[(size_t)lastPicture].getFullPathName());
    }
    audio.stop();
    EXPECT_GT(audio.blocks.load(), 0);
    EXPECT_FALSE(audio.sawNonFinite.load());
}

// A host restores states while an analysis runs, from the message thread and from a thread of
// its own: the last restored picture wins and nothing races.
TEST(ThreadedAnalysis, StateRestoreDuringAnalysisEndsOnTheRestoredPicture)
{
    PlayingProcessor playing(80.0f);
    auto& processor = playing.processor;
    auto& pictures = playing.pictures;
    auto& audio = *playing.audio;

    for (int round = 0; round < 4; ++round)
    {
        const auto from = (size_t)round % 4, to = (size_t)(round + 1) % 4;
        setParameter(processor, analysisMode, (float)(round % 4));
        processor.loadImageFile(pictures.files[from]);
        const auto state = stateNaming(processor, pictures.files[to]);

        if (round % 2 == 0)
            processor.setStateInformation(state.getData(), (int)state.getSize());
        else
        {
            std::thread host([&] { processor.setStateInformation(state.getData(), (int)state.getSize()); });
            host.join();
        }
        // Saving while the analysis runs reads the path under its lock.
        const auto saved = saveState(processor);
        EXPECT_GT(saved.getSize(), 8u);

        ASSERT_TRUE(
            pumpUntil([&] { return processor.getImageFilePath() == pictures.files[to].getFullPathName(); }));
        ASSERT_TRUE(waitForAnalysis(processor));
        SCOPED_TRACE("round " + juce::String(round));
        EXPECT_TRUE(sameBits(processor.activeResult(), expectedRecord(pictures.images[to], round % 4)));
    }
    audio.stop();
    EXPECT_FALSE(audio.sawNonFinite.load());
}

// Destroying a processor whose analysis is still running, with results still in flight.
TEST(ThreadedAnalysis, DestroyingTheProcessorDuringAnalysisIsSafe)
{
    Pictures pictures;
    for (int i = 0; i < 6; ++i)
    {
        auto processor = std::make_unique<QuelloraProcessor>();
        processor->loadImageFile(pictures.files[(size_t)i % 4]);
        if (i % 2 == 1)
            pumpMessages(1);
        processor.reset();
    }
    // Messages posted by the dead processors' analysers find their targets gone.
    pumpMessages(100);
    SUCCEED();
}

// The host opens and closes the editor over and over while analyses run and audio plays; the
// editor's timer reads the processor's picture, results and progress meanwhile.
TEST(ThreadedEditor, OpeningAndClosingTheEditorDuringAnalysisLeavesTheProcessorIntact)
{
    tolerateXErrorsLikeAHost();
    PlayingProcessor playing(50.0f);
    auto& processor = playing.processor;
    auto& pictures = playing.pictures;
    auto& audio = *playing.audio;
    setParameter(processor, decayTime, 7.0f);
    const auto before = saveState(processor);

    for (int round = 0; round < 8; ++round)
    {
        processor.loadImageFile(pictures.files[(size_t)round % 4]);
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        editor->setVisible(true);
        pumpMessages(round % 2 == 0 ? 5 : 60);
        processor.reanalyse();
        editor->setVisible(false);
        editor.reset();
        pumpMessages(2);
    }
    ASSERT_TRUE(waitForAnalysis(processor));
    EXPECT_EQ(processor.getActiveEditor(), nullptr);
    EXPECT_TRUE(sameBits(processor.activeResult(), expectedRecord(pictures.images[3], 0)));

    // Parameters are as they were: only the picture path was added.
    const auto after = saveState(processor);
    auto treeBefore = juce::ValueTree::fromXml(
        *juce::AudioProcessor::getXmlFromBinary(before.getData(), (int)before.getSize()));
    auto treeAfter = juce::ValueTree::fromXml(
        *juce::AudioProcessor::getXmlFromBinary(after.getData(), (int)after.getSize()));
    treeAfter.removeProperty("imageFilePath", nullptr);
    EXPECT_TRUE(treeBefore.isEquivalentTo(treeAfter));
    audio.stop();
}

namespace
{

// A port on 127.0.0.1 that nothing listens on: connections to it are refused at once.
int unusedLocalPort()
{
    juce::StreamingSocket probe;
    if (!probe.createListener(0, "127.0.0.1"))
        return 9; // the discard port, closed on any sane test machine
    const int port = probe.getBoundPort();
    probe.close();
    return port;
}

} // namespace

// Checkers destroyed while their request is in flight or its answer is queued: late messages
// find the shared flag down and touch nothing.
TEST(ThreadedVersionCheck, CheckRacingDestructionTouchesNothingAfterwards)
{
    const juce::String base = "http://127.0.0.1:" + juce::String(unusedLocalPort());
    for (int i = 0; i < 20; ++i)
    {
        auto checker = std::make_unique<VersionChecker>(base, true);
        checker->checkNow();
        if (i % 3 == 1)
            pumpMessages(i);
        checker.reset();
    }
    pumpMessages(300);

    // A checker that lives through its failed check keeps its outcome and can check again.
    VersionChecker survivor(base, true);
    pumpUntil([&] { return !survivor.isCheckRunning(); }, 15000);
    EXPECT_FALSE(survivor.isCheckRunning());
    EXPECT_EQ(survivor.getStatus(), VersionChecker::Status::upToDate);
    survivor.checkNow();
    pumpMessages(50);
}
