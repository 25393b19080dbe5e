// A render is what a host plays back: the host prepared the processor long before the first
// note, so the fade-in after preparing and the glides to the settings are behind it.
#include "RenderFixtures.h"

#include <gtest/gtest.h>

namespace quellora::testing
{
namespace
{

// A hard-hitting note from the very first sample: noise and a tone at full tilt.
juce::AudioBuffer<float> sharpAttack(double sampleRate)
{
    auto audio = makeTestSignal(2, (int)(0.3 * sampleRate), sampleRate, 11);
    audio.applyGain(2.0f);
    return audio;
}

float levelOfFirstMilliseconds(const juce::AudioBuffer<float>& audio, double sampleRate, double milliseconds)
{
    const int n = (int)(milliseconds * 0.001 * sampleRate);
    float level = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        level = juce::jmax(level, audio.getRMSLevel(ch, 0, n));
    return juce::Decibels::gainToDecibels(level, -200.0f);
}

TEST(PreRoll, RenderMatchesAHostThatPreparedThatLongBeforePlaying)
{
    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        double preRollSeconds;
    };
    const Case cases[] = {
        {"default", {}, 0.1},
        {"off: plays from the first sample after preparing", {"--pre-roll", "0"}, 0.0},
        {"longer, not a whole number of blocks", {"--pre-roll", "0.37"}, 0.37},
    };

    const double rate = 48000.0;
    const int blockSize = 100;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto input = sharpAttack(rate);
        writeFloatWav(folder.file("in.wav"), input, rate);
        juce::StringArray arguments{
            folder.path("in.wav"), "-o", folder.path("out.wav"), "--bits", "32", "--block", "100", "--set",
            "decayTime=1"};
        arguments.addArray(c.arguments);
        const auto run = runCli(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;

        // The file starts at the input's first sample, whatever was played before it.
        const auto rendered = readAudioFile(folder.file("out.wav"));
        ASSERT_GE(rendered.audio.getNumSamples(), input.getNumSamples());
        DirectSettings settings{{{decayTime, 1.0f}}, {}, {}, c.preRollSeconds};
        const auto expected =
            renderDirectly(settings, input, rate, blockSize, rendered.audio.getNumSamples());
        EXPECT_EQ(maxDifference(rendered.audio, expected), 0.0f);
    }
}

TEST(PreRoll, TheFirstNoteComesOutAtTheLevelAHostPlaysIt)
{
    TempFolder folder;
    const double rate = 48000.0;
    const auto input = sharpAttack(rate);
    writeFloatWav(folder.file("in.wav"), input, rate);
    ASSERT_EQ(runCli({folder.path("in.wav"), "-o", folder.path("default.wav"), "--bits", "32"}).exitCode, 0);
    ASSERT_EQ(runCli({folder.path("in.wav"), "-o", folder.path("off.wav"), "--bits", "32", "--pre-roll", "0"})
                  .exitCode,
              0);

    // A host that prepared two seconds before playback.
    DirectSettings host;
    host.preRollSeconds = 2.0;
    const auto played = renderDirectly(host, input, rate, 512, input.getNumSamples());
    const float hostLevel = levelOfFirstMilliseconds(played, rate, 2.0);
    ASSERT_GT(hostLevel, -20.0f);

    const auto rendered = readAudioFile(folder.file("default.wav")).audio;
    EXPECT_NEAR(levelOfFirstMilliseconds(rendered, rate, 2.0), hostLevel, 0.1f);

    // Without pre-roll the output's fade-in after preparing swallows the attack.
    const auto unprepared = readAudioFile(folder.file("off.wav")).audio;
    EXPECT_LT(levelOfFirstMilliseconds(unprepared, rate, 2.0), hostLevel - 12.0f);
}

} // namespace
} // namespace quellora::testing
