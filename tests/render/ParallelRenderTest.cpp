// Several inputs render at once, one processor each, into a folder, exactly as one at a time.
#include "RenderFixtures.h"

#include <gtest/gtest.h>

namespace quellora::testing
{
namespace
{

// Renders four inputs in one run with four jobs, then each of them in a run of its own with the
// same settings, and compares the files byte for byte.
TEST(ParallelRender, SameFilesAsOneAtATime)
{
    TempFolder folder;
    writeTestPicture(folder.file("picture.png"));
    const juce::StringArray names{"alpha", "beta", "gamma", "delta"};
    juce::StringArray inputs;
    // alpha is mono with 3000 samples, beta stereo with 5500, gamma mono with 8000 and delta
    // stereo with 10500. The seeds 10 to 13 give each its own noise, so results written under the
    // wrong name would not compare equal.
    for (int i = 0; i < names.size(); ++i)
    {
        // Different lengths and channel counts, so that the renders finish at different times.
        writeFloatWav(folder.file(names[i] + ".wav"),
                      makeTestSignal(1 + i % 2, 3000 + 2500 * i, 44100.0, 10 + i), 44100.0);
        inputs.add(folder.path(names[i] + ".wav"));
    }
    const juce::StringArray settings{"--image", folder.path("picture.png"),
                                     "--set",   "imageInfluence=100",
                                     "--set",   "decayTime=3",
                                     "--block", "128"};

    auto parallel = inputs;
    // With several inputs -o names a folder; the single runs below pass -o a file path instead.
    parallel.addArray(juce::StringArray{"-o", folder.path("together"), "--jobs", "4"});
    parallel.addArray(settings);
    const auto run = runCli(parallel);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.output.contains("\r")) << "a progress bar into a pipe";

    for (const auto& name : names)
    {
        SCOPED_TRACE(name);
        auto single = settings;
        single.addArray(
            juce::StringArray{folder.path(name + ".wav"), "-o", folder.path("alone-" + name + ".wav")});
        ASSERT_EQ(runCli(single).exitCode, 0);
        const auto together = folder.file("together").getChildFile(name + ".wav");
        ASSERT_TRUE(together.existsAsFile());
        // Whole files are compared, so the header and length must match as well as the samples.
        EXPECT_EQ(loadFileBytes(together), loadFileBytes(folder.file("alone-" + name + ".wav")));
    }
    // Folders are counted too, so a leftover of any kind fails here. The single renders lie beside
    // "together", not in it.
    EXPECT_EQ(folder.file("together").getNumberOfChildFiles(juce::File::findFilesAndDirectories),
              names.size());
}

TEST(ParallelRender, ManyInputsStartingTogetherFillANewFolder)
{
    TempFolder folder;
    juce::StringArray arguments;
    for (int i = 0; i < 8; ++i)
    {
        const auto name = "take" + juce::String(i) + ".wav";
        writeFloatWav(folder.file(name), makeTestSignal(2, 2000, 44100.0, i), 44100.0);
        arguments.add(folder.path(name));
    }
    // Neither "new" nor "renders" exists yet, and eight jobs for eight equally long inputs may all
    // need the folder at the same moment.
    arguments.addArray(juce::StringArray{"-o", folder.path("new/renders"), "--jobs", "8"});
    const auto run = runCli(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(folder.file("new/renders").getNumberOfChildFiles(juce::File::findFiles), 8);
}

// Both inputs are called take.wav in different folders, so both would map to out/take.wav.
TEST(ParallelRender, InputsThatWouldShareAnOutputNameAreRefused)
{
    TempFolder folder;
    folder.file("a").createDirectory();
    folder.file("b").createDirectory();
    for (const auto* sub : {"a/take.wav", "b/take.wav"})
        writeFloatWav(folder.file(sub), makeTestSignal(2, 2000, 44100.0, 1), 44100.0);

    const auto run = runCli({folder.path("a/take.wav"), folder.path("b/take.wav"), "-o", folder.path("out")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains("would both be written")) << run.output;
    // The clash has to be found before the output folder is created, not when the second file is
    // written.
    EXPECT_FALSE(folder.file("out").exists());
}

} // namespace
} // namespace quellora::testing
