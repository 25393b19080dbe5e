/*
 * Checks what the processor tells a host apart from its sound: accepted bus layouts, names and
 * fixed answers, empty blocks, and the editor's life cycle. Each test asks a fresh processor
 * directly, with no host in between. The editor test compares saved states from before and after,
 * so opening a window must leave no trace in a project.
 */
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace quellora;
using namespace quellora::testing;
using Set = juce::AudioChannelSet;

TEST(Shell, AcceptsStereoOutWithStereoOrNoInputOnly)
{
    QuelloraProcessor processor;
    struct Case
    {
        Set input, output;
        bool accepted;
    };
    // The output has to be stereo, and the input stereo or absent; disabled() is the empty channel
    // set. Each other row breaks one side or both, so neither check can be dropped unnoticed.
    const Case cases[] = {
        {Set::stereo(), Set::stereo(), true},
        {Set::disabled(), Set::stereo(), true},
        {Set::mono(), Set::stereo(), false},
        {Set::mono(), Set::mono(), false},
        {Set::stereo(), Set::mono(), false},
        {Set::disabled(), Set::mono(), false},
        {Set::create5point1(), Set::create5point1(), false},
        {Set::stereo(), Set::create5point1(), false},
        {Set::create5point1(), Set::stereo(), false},
        {Set::quadraphonic(), Set::quadraphonic(), false},
        {Set::stereo(), Set::disabled(), false},
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        // Only asks; the processor's current layout does not change here, so the rows do not
        // affect each other.
        EXPECT_EQ(processor.checkBusesLayoutSupported(layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
    // A refused layout leaves the current one in place.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(Set::mono());
    mono.outputBuses.add(Set::mono());
    EXPECT_FALSE(processor.setBusesLayout(mono));
    EXPECT_EQ(processor.getMainBusNumOutputChannels(), 2);
}

TEST(Shell, IdentityBusesProgramsAndTail)
{
    QuelloraProcessor processor;
    EXPECT_EQ(processor.getName(), "Quellora");
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 2);
    EXPECT_DOUBLE_EQ(processor.getTailLengthSeconds(), 20.0);
    EXPECT_EQ(processor.getLatencySamples(), 0);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.hasEditor());

    EXPECT_EQ(processor.getNumPrograms(), 1);
    // One answer for every index, even negative or far out of range, so a host's odd request never
    // reaches an array.
    for (int index : {0, 1, 3, -1, 1000})
        EXPECT_EQ(processor.getProgramName(index), "Default");
    // With a single program, selecting another is ignored, as is the renaming below.
    processor.setCurrentProgram(3);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    processor.changeProgramName(0, "Renamed");
    EXPECT_EQ(processor.getProgramName(0), "Default");
}

TEST(Shell, EmptyBlocksAreLeftUntouched)
{
    QuelloraProcessor processor;
    processor.prepareToPlay(44100.0, 512);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> noSamples(2, 0);
    processor.processBlock(noSamples, midi);
    EXPECT_EQ(noSamples.getNumSamples(), 0);

    // The opposite case: a length of 64 but no channel to read or write, so the sample count alone
    // does not show that a block is empty.
    juce::AudioBuffer<float> noChannels(0, 64);
    processor.processBlock(noChannels, midi);
    EXPECT_EQ(noChannels.getNumChannels(), 0);
}

TEST(Shell, EditorOpensAtItsFixedSizeAndClosesRepeatedly)
{
    QuelloraProcessor processor;
    // Taken before any editor exists, for the byte comparison at the end.
    const auto before = saveState(processor);
    for (int i = 0; i < 3; ++i)
    {
        // JUCE returns the existing editor if one is still active, and the caller owns the result.
        // Each pass therefore has to destroy its editor before the next asks for one.
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getWidth(), 1100);
        EXPECT_EQ(editor->getHeight(), 720);
        EXPECT_EQ(processor.getActiveEditor(), editor.get());
        editor.reset();
        // The editor's destructor signs off from the processor, so the processor must outlive it.
        EXPECT_EQ(processor.getActiveEditor(), nullptr);
    }
    EXPECT_EQ(saveState(processor), before);
}
