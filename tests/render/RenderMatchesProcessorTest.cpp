// A CLI render is what a host would hear: sample for sample the processor driven directly.
#include "RenderFixtures.h"

#include "plugin/FactoryPresets.h"

#include <gtest/gtest.h>

namespace quellora::testing
{
namespace
{

// One render described twice: as command-line arguments and as the parameter values meant to give
// the same sound when set on the processor directly. The two halves are matched by hand, so a
// setting that affects the sound has to be entered in both or the comparison fails.
struct Case
{
    const char* name;
    int channels;
    int blockSize;
    juce::StringArray extraArguments;
    std::vector<std::pair<ParameterIndex, float>> values;
    bool withPicture;
};

// Each case is rendered by the command line into a file and then by the processor for exactly as
// many samples as that file holds. The tail is therefore compared too, while its length is only
// checked against bounds.
TEST(RenderMatchesProcessor, SampleForSampleAtTheChosenBlockSize)
{
    const double rate = 44100.0;
    // A factory preset, then --set on top of it.
    std::vector<std::pair<ParameterIndex, float>> drumHall;
    for (const auto& [index, value] : valuesOf(factoryPresets[(size_t)findFactoryPreset("Drum Hall")]))
        drumHall.emplace_back(index, value);
    // Added after the preset's values, so that 50 is the last value given for the mix.
    drumHall.emplace_back(wetDryMix, 50.0f);

    // In the last case --set stands before --preset and the preset's name is in lower case, yet
    // the expected values have 50 on top of the preset. The render has to apply the preset first
    // whatever the order of the arguments.
    const Case cases[] = {
        {"defaults", 2, 512, {}, {}, false},
        {"odd block, mono input",
         1,
         100,
         {"--set", "decayTime=6", "--set", "wetDryMix=70"},
         {{decayTime, 6.0f}, {wetDryMix, 70.0f}},
         false},
        {"picture steering in spectral mode",
         2,
         64,
         {"--mode", "spectral", "--set", "imageInfluence=80", "--set", "shimmerAmount=30", "--set",
          "shimmerHarmonicLock=on"},
         {{analysisMode, 2.0f}, {imageInfluence, 80.0f}, {shimmerAmount, 30.0f}, {shimmerHarmonicLock, 1.0f}},
         true},
        {"factory preset changed by --set",
         2,
         256,
         {"--set", "wetDryMix=50", "--preset", "drum hall"},
         drumHall,
         false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // 10007 frames is no multiple of any block size used here, so the input ends inside a
        // block: at 512 it fills 19 blocks and 279 samples of the next.
        const auto input = makeTestSignal(c.channels, 10007, rate, 3);
        writeFloatWav(folder.file("in.wav"), input, rate);
        writeTestPicture(folder.file("picture.png"));

        // 32 bits spare the samples the rounding to 24-bit steps, which the zero tolerance at the
        // end would not forgive.
        juce::StringArray arguments{
            folder.path("in.wav"),    "-o", folder.path("out.wav"), "--bits", "32", "--block",
            juce::String(c.blockSize)};
        if (c.withPicture)
            arguments.addArray(juce::StringArray{"--image", folder.path("picture.png")});
        arguments.addArray(c.extraArguments);
        const auto run = runCli(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;

        const auto rendered = readAudioFile(folder.file("out.wav"));
        EXPECT_EQ(rendered.sampleRate, rate);
        EXPECT_EQ(rendered.bitsPerSample, 32);
        ASSERT_GE(rendered.audio.getNumSamples(), input.getNumSamples());
        // The tail may last 20 s, overshot by at most one block: 10007 + 882000 + 512 = 892519
        // samples in the first case.
        EXPECT_LE(rendered.audio.getNumSamples(), input.getNumSamples() + (int)(20.0 * rate) + c.blockSize);

        DirectSettings settings{c.values, c.withPicture ? folder.file("picture.png") : juce::File(), {}};
        const auto expected =
            renderDirectly(settings, input, rate, c.blockSize, rendered.audio.getNumSamples());
        EXPECT_EQ(maxDifference(rendered.audio, expected), 0.0f);
    }
}

// The file's own end is the point under test. The processor is run past it to show that nothing
// audible was cut off.
TEST(RenderMatchesProcessor, TailEndsOnceTheOutputHasDecayed)
{
    TempFolder folder;
    const double rate = 32000.0;
    const auto input = makeTestSignal(2, 8000, rate, 5);
    writeFloatWav(folder.file("in.wav"), input, rate);
    ASSERT_EQ(runCli({folder.path("in.wav"), "-o", folder.path("out.wav"), "--bits", "32"}).exitCode, 0);

    const auto rendered = readAudioFile(folder.file("out.wav"));
    const int length = rendered.audio.getNumSamples();
    const int maximumLength = input.getNumSamples() + (int)(20.0 * rate);
    ASSERT_LE(length, maximumLength);
    // A render that reached the limit, 8000 + 640000 samples, says nothing about when the sound
    // decayed, so there is nothing more to check.
    if (length == maximumLength)
        return; // cut by the 20 s bound

    // Cut early: the processor stays below -96 dBFS for the next half second.
    const int hold = (int)(0.5 * rate);
    const auto longer = renderDirectly({}, input, rate, 512, length + hold);
    // About 0.0000158 as a gain. The level lies above the -100 dB at which decibelsToGain returns
    // zero by default, so the limit is not exact silence.
    const float threshold = juce::Decibels::decibelsToGain(-96.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = length; i < length + hold; ++i)
            ASSERT_LE(std::abs(longer.getSample(ch, i)), threshold) << "audible at sample " << i;
}

TEST(RenderMatchesProcessor, ReadsAiffAndFlacAndWrites24BitByDefault)
{
    TempFolder folder;
    const double rate = 48000.0;
    const auto input = makeTestSignal(2, 6000, rate, 9);
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    writeAudioFile(folder.file("in.aiff"), input, rate, aiff, 24);
    writeAudioFile(folder.file("in.flac"), input, rate, flac, 24);

    // Both passes write to the same out.wav, so the second run finds a file already there and must
    // still succeed.
    for (const auto* name : {"in.aiff", "in.flac"})
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(runCli({folder.path(name), "-o", folder.path("out.wav")}).exitCode, 0);
        const auto rendered = readAudioFile(folder.file("out.wav"));
        EXPECT_EQ(rendered.bitsPerSample, 24);
        // The reference starts from the decoded file, not from the generated signal, because
        // storing that at 24 bits has already rounded it.
        const auto decoded = readAudioFile(folder.file(name));
        const auto expected = renderDirectly({}, decoded.audio, rate, 512, rendered.audio.getNumSamples());
        // A 24-bit step is 2^-23, about 1.2e-7, so the limit leaves room for roughly eight of
        // them.
        EXPECT_LT(maxDifference(rendered.audio, expected), 1.0e-6f); // one 24-bit step
    }
}

// One second of a 1 kHz tone goes in at 44100 Hz and must come out as at least one second at 96000
// Hz with its pitch unchanged. Samples merely relabelled with the new rate would sound at about
// 2177 Hz.
TEST(RenderMatchesProcessor, SampleRateOptionResamplesTheInput)
{
    TempFolder folder;
    juce::AudioBuffer<float> tone(2, 44100);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample(
                ch, i,
                0.5f * std::sin(2.0f * juce::MathConstants<float>::pi * 1000.0f * (float)i / 44100.0f));
    writeFloatWav(folder.file("in.wav"), tone, 44100.0);
    ASSERT_EQ(
        runCli({folder.path("in.wav"), "-o", folder.path("out.wav"), "--sample-rate", "96000"}).exitCode, 0);

    const auto rendered = readAudioFile(folder.file("out.wav"));
    EXPECT_EQ(rendered.sampleRate, 96000.0);
    // Also guards the loop below, which reads up to sample 91199.
    ASSERT_GE(rendered.audio.getNumSamples(), 96000);
    // The tone keeps its pitch: 2000 zero crossings in the middle second, give or take.
    int crossings = 0;
    // Leaves out 4800 samples, 0.05 s, at either end of the first second. A 1 kHz tone changes
    // sign twice a cycle, so the 0.9 s between them holds about 1800 crossings.
    for (int i = 4801; i < 91200; ++i)
        crossings += (rendered.audio.getSample(0, i - 1) < 0.0f) != (rendered.audio.getSample(0, i) < 0.0f);
    EXPECT_NEAR(crossings, 1800, 20);
}

} // namespace
} // namespace quellora::testing
