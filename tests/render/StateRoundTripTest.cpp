// --set takes each parameter in its own unit; --save-state writes what the plug-in saves and
// --state brings it back.
#include "RenderFixtures.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace quellora::testing
{
namespace
{

// No input file is given: the command line only applies the settings and saves them. A processor
// then loads the block, so the value is checked through the plug-in's own reader.
TEST(StateRoundTrip, SetValuesInTheirOwnUnitReachTheSavedState)
{
    // The text typed after --set, and the value the parameter should hold in its own unit once the
    // state is loaded.
    struct Case
    {
        const char* assignment;
        ParameterIndex index;
        float expected;
    };
    // Choices are accepted by name, in either case, or by index: Textural is 3, spectral is 2 and
    // a plain 1 is 1. A switch takes on, true or 1 for 1.0 and off for 0.0.
    const Case cases[] = {
        {"decayTime=6", decayTime, 6.0f},
        {"decayTime=0.1", decayTime, 0.1f},
        {"outputGain=-24", outputGain, -24.0f},
        {"wetDryMix=33.3", wetDryMix, 33.3f},
        {"modRate=10", modRate, 10.0f},
        {"analysisMode=Textural", analysisMode, 3.0f},
        {"analysisMode=spectral", analysisMode, 2.0f},
        {"analysisMode=1", analysisMode, 1.0f},
        {"shimmerHarmonicLock=on", shimmerHarmonicLock, 1.0f},
        {"shimmerHarmonicLock=true", shimmerHarmonicLock, 1.0f},
        {"shimmerHarmonicLock=1", shimmerHarmonicLock, 1.0f},
        {"shimmerHarmonicLock=off", shimmerHarmonicLock, 0.0f},
        {"shimmerPitch=-12.5", shimmerPitch, -12.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.assignment);
        TempFolder folder;
        // A different value first, so that the tested one must overwrite it.
        const auto run = runCli({"--set", "shimmerHarmonicLock=on", "--set", "analysisMode=0", "--set",
                                 c.assignment, "--save-state", folder.path("state.bin")});
        ASSERT_EQ(run.exitCode, 0) << run.output;

        // A new processor for each case, so no value can be left over from the one before.
        QuelloraProcessor processor;
        const auto block = loadFileBytes(folder.file("state.bin"));
        processor.setStateInformation(block.getData(), (int)block.getSize());
        // EXPECT_FLOAT_EQ forgives four units in the last place, so a value such as 33.3 need not
        // come back bit for bit.
        EXPECT_FLOAT_EQ(processor.getParameterValue(c.index), c.expected);
    }
}

// Three equalities, all byte for byte: a state loaded and saved again, the same state against the
// processor's own, and the audio rendered from the state against the audio rendered from the
// settings.
TEST(StateRoundTrip, SavedStateLoadsBackUnchangedAndRendersAsTheSettings)
{
    TempFolder folder;
    writeTestPicture(folder.file("picture.png"));
    writeFloatWav(folder.file("in.wav"), makeTestSignal(2, 6000, 44100.0, 4), 44100.0);
    const juce::StringArray settings{"--set",  "decayTime=4.5",      "--set",   "imageInfluence=60",
                                     "--mode", "structural",         "--image", folder.path("picture.png"),
                                     "--set",  "shimmerAmount=12.5", "--bits",  "32"};

    auto first = settings;
    // One run both renders and saves, so a.bin and by-settings.wav come from the same settings.
    first.addArray(juce::StringArray{folder.path("in.wav"), "-o", folder.path("by-settings.wav"),
                                     "--save-state", folder.path("a.bin")});
    ASSERT_EQ(runCli(first).exitCode, 0);
    ASSERT_EQ(runCli({"--state", folder.path("a.bin"), "--save-state", folder.path("b.bin")}).exitCode, 0);
    EXPECT_EQ(loadFileBytes(folder.file("a.bin")), loadFileBytes(folder.file("b.bin")));

    // The block is exactly what the plug-in itself writes for the same settings.
    QuelloraProcessor processor;
    // The mode given by name above is written here as its index, structural being 1.
    applyDirectSettings(
        processor,
        {{{decayTime, 4.5f}, {imageInfluence, 60.0f}, {analysisMode, 1.0f}, {shimmerAmount, 12.5f}},
         folder.file("picture.png"),
         {}});
    const auto direct = saveState(processor);
    EXPECT_EQ(loadFileBytes(folder.file("a.bin")), direct);

    // The bit depth has to be repeated: a.bin equals the block of a processor that was never told
    // one, so the state cannot carry it.
    ASSERT_EQ(runCli({folder.path("in.wav"), "-o", folder.path("by-state.wav"), "--state",
                      folder.path("a.bin"), "--bits", "32"})
                  .exitCode,
              0);
    // Compares the whole files, headers included, so anything in the header that changed from run
    // to run would fail here as well.
    EXPECT_EQ(loadFileBytes(folder.file("by-state.wav")), loadFileBytes(folder.file("by-settings.wav")));
}

// The picture exists while the state is saved and is deleted before the state is loaded. The
// render must still succeed and name the missing file in a warning.
TEST(StateRoundTrip, StateWhosePictureIsGoneRendersTheKnobsWithAWarning)
{
    TempFolder folder;
    writeTestPicture(folder.file("picture.png"));
    writeFloatWav(folder.file("in.wav"), makeTestSignal(2, 3000, 44100.0, 6), 44100.0);
    ASSERT_EQ(runCli({"--image", folder.path("picture.png"), "--set", "imageInfluence=100", "--save-state",
                      folder.path("state.bin")})
                  .exitCode,
              0);
    folder.file("picture.png").deleteFile();

    const auto run = runCli({folder.path("in.wav"), "-o", folder.path("out.wav"), "--state",
                             folder.path("state.bin"), "--bits", "32"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("warning") && run.output.contains("picture.png")) << run.output;

    // Read back from the file, so that both renders start from the same stored samples.
    const auto input = readAudioFile(folder.file("in.wav")).audio;
    const auto rendered = readAudioFile(folder.file("out.wav"));
    // The influence stays at 100 but no picture is given: the saved knob is kept and only the
    // picture's effect is gone.
    const auto expected = renderDirectly({{{imageInfluence, 100.0f}}, {}, {}}, input, 44100.0, 512,
                                         rendered.audio.getNumSamples());
    EXPECT_EQ(maxDifference(rendered.audio, expected), 0.0f);
}

} // namespace
} // namespace quellora::testing
