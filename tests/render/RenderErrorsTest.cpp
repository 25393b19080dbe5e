// Every refused run says what is wrong, exits non-zero and leaves no file behind.
#include "RenderFixtures.h"

#include <gtest/gtest.h>

namespace quellora::testing
{
namespace
{

// One refused command line and the pieces of text that must all appear in its output.
struct Case
{
    const char* name;
    juce::StringArray arguments; // "@" prefixes a name inside the scratch folder
    juce::StringArray expectedFragments;
};

TEST(RenderErrors, ClearMessageNonZeroExitAndNothingWritten)
{
    // The range cases step outside one limit and expect the message to quote the range:
    // decayTime=61 must bring up "0.1 to 60 s". In "one bad input among several" in.wav is good,
    // yet nothing may be written for it, so all inputs have to be checked before the first render
    // leaves a file.
    const Case cases[] = {
        {"missing input", {"@gone.wav", "-o", "@out.wav"}, {"gone.wav", "does not exist"}},
        {"unreadable input", {"@text.wav", "-o", "@out.wav"}, {"text.wav", "WAV, AIFF or FLAC"}},
        {"unknown ID",
         {"@in.wav", "-o", "@out.wav", "--set", "roomSize=3"},
         {"roomSize", "known IDs", "decayTime"}},
        {"value above range",
         {"@in.wav", "-o", "@out.wav", "--set", "decayTime=61"},
         {"decayTime", "0.1 to 60 s"}},
        {"value below range",
         {"@in.wav", "-o", "@out.wav", "--set", "outputGain=-30"},
         {"outputGain", "-24 to 12 dB"}},
        {"not a number",
         {"@in.wav", "-o", "@out.wav", "--set", "preDelay=lots"},
         {"preDelay", "0 to 200 ms"}},
        {"unknown mode name",
         {"@in.wav", "-o", "@out.wav", "--set", "analysisMode=Fractal"},
         {"analysisMode", "Textural"}},
        {"mode index out of range",
         {"@in.wav", "-o", "@out.wav", "--set", "analysisMode=4"},
         {"analysisMode", "0 to 3"}},
        {"switch word",
         {"@in.wav", "-o", "@out.wav", "--set", "shimmerHarmonicLock=maybe"},
         {"shimmerHarmonicLock", "on or off"}},
        {"picture that does not decode",
         {"@in.wav", "-o", "@out.wav", "--image", "@broken.png"},
         {"broken.png", "does not decode: not a PNG, JPEG, BMP or GIF"}},
        {"missing picture",
         {"@in.wav", "-o", "@out.wav", "--image", "@nothing.png"},
         {"nothing.png", "does not exist"}},
        {"state that is not a state",
         {"@in.wav", "-o", "@out.wav", "--state", "@text.wav"},
         {"text.wav", "not a saved Quellora state"}},
        {"one bad input among several",
         {"@in.wav", "@gone.wav", "-o", "@renders"},
         {"gone.wav", "does not exist"}},
        {"missing output", {"@in.wav"}, {"-o"}},
        {"block size", {"@in.wav", "-o", "@out.wav", "--block", "0"}, {"--block"}},
        {"unknown option", {"@in.wav", "-o", "@out.wav", "--wet", "3"}, {"--wet"}},
        {"bad save-state with a bad value",
         {"--set", "modRate=0", "--save-state", "@state.bin"},
         {"modRate", "0.1 to 10 Hz"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps one case's leftovers out of the next one's listing.
        TempFolder folder;
        writeFloatWav(folder.file("in.wav"), makeTestSignal(2, 4000, 44100.0, 1), 44100.0);
        folder.file("text.wav").replaceWithText("this is not audio, nor a state block\n");
        // The file exists under a picture's name but holds no image data, so the run has to fail
        // at decoding and not at the lookup that "missing picture" covers.
        folder.file("broken.png").replaceWithText("\x89PNG\r\n\x1a\n but then nothing useful");
        // Listed after the fixtures are written, so the comparison at the end shows just what the
        // run itself added or removed.
        const auto before = folder.listFiles();

        // The "@" names are resolved here because the table is built before this case's folder
        // exists.
        const auto run = runCli(inFolder(c.arguments, folder));
        // A renderer that could not be started also gives a non-zero code, the -1 that CliRun
        // begins with. Its output is then empty, so the check for "error" below tells the two
        // apart.
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.output.contains("error")) << run.output;
        for (const auto& fragment : c.expectedFragments)
            EXPECT_TRUE(run.output.contains(fragment)) << "'" << fragment << "' missing from: " << run.output;
        EXPECT_EQ(folder.listFiles(), before) << "files were left behind";
    }
}

// "blocked" is an ordinary file, so no path below it can be created. Unlike a folder without write
// permission, this fails for every user, root included.
TEST(RenderErrors, AnUnwritableOutputFailsWithoutAPartialFile)
{
    TempFolder folder;
    writeFloatWav(folder.file("in.wav"), makeTestSignal(2, 4000, 44100.0, 1), 44100.0);
    folder.file("blocked").replaceWithText("a file where a folder is needed");
    const auto before = folder.listFiles();

    const auto run = runCli({folder.path("in.wav"), "-o", folder.path("blocked/out.wav")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains("blocked")) << run.output;
    // The listing must be unchanged: no partial output and no temporary file next to the input.
    EXPECT_EQ(folder.listFiles(), before);
}

} // namespace
} // namespace quellora::testing
