// The small things a user types: what is refused says why and how to fix it, with the usage
// exit code; what is meant is understood.
#include "RenderFixtures.h"

#include "plugin/FactoryPresets.h"

#include <gtest/gtest.h>

namespace quellora::testing
{
namespace
{

// The exit code for mistakes in the arguments themselves. Runs refused because of the files they
// name end with 1 instead, as the tests of damaged input and file safety expect.
constexpr int usageExit = 2;

TEST(CommandLine, MistakesAreUsageErrorsThatSayWhatWasMeant)
{
    // All expectedFragments must appear in the output. An empty absentFragment means that nothing
    // is forbidden there.
    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        juce::StringArray expectedFragments;
        juce::String absentFragment;
    };
    // A complete, valid command, so that whatever a case adds to it is the only mistake. The "@"
    // marks a name that inFolder places in the scratch folder of the case.
    const juce::StringArray render{"@in.wav", "-o", "@out.wav"};
    // Appends to a copy, so the arguments of one case never leak into the next.
    const auto with = [&render](const juce::StringArray& extra)
    {
        auto arguments = render;
        arguments.addArray(extra);
        return arguments;
    };
    // The suggestions are tried from exact to hopeless: "decay" begins one ID and gets one
    // suggestion, "shimmer" begins four and gets them all, joined by commas and a final "or",
    // while "roomSize" resembles none and must get the list of known IDs without a "did you mean".
    // Changing the parameter IDs or preset names can change which suggestions are right here.
    const Case cases[] = {
        {"negative pre-roll", with({"--pre-roll", "-0.1"}), {"--pre-roll", "0 to 10", "-0.1"}, {}},
        {"pre-roll over ten seconds", with({"--pre-roll", "10.5"}), {"--pre-roll", "0 to 10"}, {}},
        {"pre-roll that is not a number", with({"--pre-roll", "soon"}), {"--pre-roll", "soon"}, {}},
        {"output that is not WAV", {"@in.wav", "-o", "@take.mp3"}, {"take.mp3", ".wav"}, {}},
        {"output with a WAV-like extension", {"@in.wav", "-o", "@take.wave"}, {"take.wave", ".wav"}, {}},
        {"ID in the wrong case",
         with({"--set", "decaytime=3"}),
         {"unknown parameter 'decaytime'; did you mean decayTime?"},
         {}},
        {"start of an ID",
         with({"--set", "decay=3"}),
         {"unknown parameter 'decay'; did you mean decayTime?"},
         {}},
        {"start of an ID in the wrong case",
         with({"--set", "wetdry=50"}),
         {"unknown parameter 'wetdry'; did you mean wetDryMix?"},
         {}},
        {"start of several IDs",
         with({"--set", "shimmer=5"}),
         {"did you mean shimmerAmount, shimmerPitch, shimmerDecay or shimmerHarmonicLock?"},
         {}},
        {"typing slip",
         with({"--set", "modDepht=5"}),
         {"unknown parameter 'modDepht'; did you mean modDepth?"},
         {}},
        {"nothing close",
         with({"--set", "roomSize=3"}),
         {"unknown parameter 'roomSize'", "known IDs"},
         "did you mean"},
        {"preset in the wrong case and mistyped",
         with({"--preset", "cathedrl"}),
         {"unknown preset 'cathedrl'; did you mean Cathedral?"},
         {}},
        {"start of several preset names",
         with({"--preset", "vocal"}),
         {"unknown preset 'vocal'; did you mean Vocal Booth or Vocal Plate?"},
         {}},
        {"no preset close",
         with({"--preset", "Spring Tank"}),
         {"unknown preset 'Spring Tank'", "--list-presets"},
         "did you mean"},
        {"preset without a name", with({"--preset"}), {"--preset needs a value"}, {}},
        {"percent on a parameter in dB",
         with({"--set", "outputGain=3%"}),
         {"outputGain=3%", "not a percentage", "-24 to 12 dB"},
         {}},
        {"percent on a switch", with({"--set", "shimmerHarmonicLock=1%"}), {"not a percentage"}, {}},
        {"percent out of range",
         with({"--set", "wetDryMix=101%"}),
         {"wetDryMix", "out of range", "0 to 100 %"},
         {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        writeFloatWav(folder.file("in.wav"), makeTestSignal(2, 2000, 44100.0, 1), 44100.0);
        // Listed after the input is written and before the run, so anything a refused run leaves
        // behind shows up as a difference. Only names are compared, not contents.
        const auto before = folder.listFiles();

        const auto run = runCli(inFolder(c.arguments, folder));
        EXPECT_EQ(run.exitCode, usageExit) << run.output;
        EXPECT_TRUE(run.output.contains("error")) << run.output;
        for (const auto& fragment : c.expectedFragments)
            EXPECT_TRUE(run.output.contains(fragment)) << "'" << fragment << "' missing from: " << run.output;
        // An empty string is found in every text, so without this guard each case that forbids
        // nothing would fail.
        if (c.absentFragment.isNotEmpty())
        {
            EXPECT_FALSE(run.output.contains(c.absentFragment)) << run.output;
        }
        EXPECT_EQ(folder.listFiles(), before) << "files were left behind";
    }
}

TEST(CommandLine, VersionIsThePluginsAndHelpTellsTheOptions)
{
    const auto version = runCli({"--version"}, false);
    EXPECT_EQ(version.exitCode, 0);
    // The expected text is built from the plugin's own version macro, so the two cannot drift
    // apart unnoticed. The trim drops the line break after it.
    EXPECT_EQ(version.output.trim(), juce::String("quellora-render ") + JucePlugin_VersionString);

    const auto help = runCli({"--help"}, false);
    EXPECT_EQ(help.exitCode, 0);
    for (const auto* fragment : {"--pre-roll", "--version", "missing output folders are created", ".wav"})
        EXPECT_TRUE(help.output.contains(fragment)) << "'" << fragment << "' missing from: " << help.output;
}

TEST(CommandLine, ListPresetsNamesTheFactoryBankOnePerLine)
{
    const auto run = runCli({"--list-presets"}, false);
    EXPECT_EQ(run.exitCode, 0);
    juce::StringArray lines;
    // Without trimEnd the final line break would add an empty last line, and the count below would
    // be one too high.
    lines.addLines(run.output.trimEnd());
    ASSERT_EQ(lines.size(), (int)factoryPresets.size()) << run.output;
    // The space after the name demands the whole name: a line for a preset whose first word merely
    // begins the same way does not match. Order counts too, as line i must be preset i.
    for (size_t i = 0; i < factoryPresets.size(); ++i)
        EXPECT_TRUE(lines[(int)i].startsWith(juce::String(factoryPresets[i].name) + " ")) << lines[(int)i];
    // The index in the bank serves as the line number, which holds because the loop above has
    // compared the order.
    EXPECT_TRUE(lines[findFactoryPreset("Shimmer Pad")].contains("shimmer 45 % at +12 st"))
        << lines[findFactoryPreset("Shimmer Pad")];
}

TEST(CommandLine, PercentIsReadWhereTheUnitIsPercent)
{
    TempFolder folder;
    writeFloatWav(folder.file("in.wav"), makeTestSignal(2, 4000, 44100.0, 2), 44100.0);
    // Three spellings of one value, each passed as a single argument, so the spaces around "=" and
    // before "%" reach the CLI's own parsing.
    for (const auto& [name, value] :
         {std::pair{"plain.wav", "wetDryMix=55"}, std::pair{"percent.wav", "wetDryMix=55%"},
          std::pair{"spaced.wav", "wetDryMix = 55 %"}})
        ASSERT_EQ(runCli({folder.path("in.wav"), "-o", folder.path(name), "--set", value}).exitCode, 0)
            << value;
    // Whole files are compared, header included, so this also relies on equal runs writing equal
    // bytes. Anything that varies from run to run, such as a time in the header, would break it.
    EXPECT_EQ(loadFileBytes(folder.file("percent.wav")), loadFileBytes(folder.file("plain.wav")));
    EXPECT_EQ(loadFileBytes(folder.file("spaced.wav")), loadFileBytes(folder.file("plain.wav")));
}

TEST(CommandLine, OutputsGoWhereNamedAndMissingFoldersAreCreated)
{
    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        juce::StringArray written;
    };
    // What -o means depends on the inputs and the spelling. A trailing slash makes it a folder
    // even for one input, and several inputs make it a folder even when it looks like a file:
    // "renders.mp3" is accepted here, while "take.mp3" for a single input is a usage error in the
    // test above.
    const Case cases[] = {
        {"WAV in capitals", {"@in.wav", "-o", "@take.WAV"}, {"take.WAV"}},
        {"file in missing folders", {"@in.wav", "-o", "@new/deeper/out.wav"}, {"new/deeper/out.wav"}},
        {"missing folder for one input, named with a slash",
         {"@in.wav", "-o", "@renders/"},
         {"renders/in.wav"}},
        {"missing folder for several inputs",
         {"@in.wav", "@other.wav", "-o", "@renders.mp3"},
         {"renders.mp3/in.wav", "renders.mp3/other.wav"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto input = makeTestSignal(2, 2000, 44100.0, 4);
        writeFloatWav(folder.file("in.wav"), input, 44100.0);
        writeFloatWav(folder.file("other.wav"), input, 44100.0);
        auto arguments = inFolder(c.arguments, folder);
        // A trailing slash is the user's; the scratch folder's paths do not keep it.
        for (int i = 0; i < arguments.size(); ++i)
            if (c.arguments[i].endsWith("/"))
                arguments.set(i, arguments[i] + "/");

        const auto run = runCli(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        for (const auto& name : c.written)
        {
            const auto rendered = readAudioFile(folder.file(name));
            // A render may run on after its input as the tail dies away, so the input's 2000
            // frames are the least it may have, not the exact length.
            EXPECT_GE(rendered.audio.getNumSamples(), input.getNumSamples())
                << name << " is not a WAV render";
        }
    }
}

} // namespace
} // namespace quellora::testing
