// A render is what a host plays back: the same input through the built VST3 on a track in
// Ardour 7, exported from its master bus, equals the renderer's output sample for sample.
#include "RenderFixtures.h"

#include "support/ArdourSession.h"

#include <gtest/gtest.h>

namespace quellora::testing
{
namespace
{

void writeMonoFloatWav(const juce::File& file, const juce::AudioBuffer<float>& audio, int channel,
                       double sampleRate)
{
    juce::AudioBuffer<float> mono(1, audio.getNumSamples());
    mono.copyFrom(0, 0, audio, channel, 0, audio.getNumSamples());
    writeFloatWav(file, mono, sampleRate);
}

TEST(HostPlayback, RenderEqualsArdoursExportThroughTheVst3)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "Ardour cannot load a plug-in built with a sanitizer runtime";
#endif
    const auto ardour = ArdourTools::find();
    if (!ardour.has_value())
        GTEST_SKIP() << "Ardour 7 (ardour7-lua, ardour7-export, ardour-vst3-scanner) is not installed";

    // ardour7-export runs its engine at 44.1 kHz (a session at another rate does not load
    // there), in cycles of 1024 samples. The modulation is off: its phase counts every sample
    // since preparing, and a host prepares at a moment of its own choosing.
    const double rate = 44100.0;
    const int hostBlock = 1024;
    const std::pair<ParameterIndex, float> settings[] = {
        {modDepth, 0.0f},     {decayTime, 1.2f},     {preDelay, 5.0f},    {wetDryMix, 70.0f},
        {stereoWidth, 60.0f}, {earlyReflMix, 30.0f}, {outputGain, -3.0f},
    };

    TempFolder folder;
    // A second of noise bursts and tones that starts at full strength on the first sample,
    // and a second of the tail after it.
    const auto input = makeTestSignal(2, (int)rate, rate, 23);
    const int tailLength = (int)rate;
    writeFloatWav(folder.file("input.wav"), input, rate);
    writeMonoFloatWav(folder.file("input-L.wav"), input, 0, rate);
    writeMonoFloatWav(folder.file("input-R.wav"), input, 1, rate);

    // The host sets each knob through its normalised value, as its own controls do. The
    // renderer plays its default pre-roll: the host prepared long before playback.
    QuelloraProcessor conversions;
    std::vector<std::pair<juce::String, double>> hostValues;
    juce::StringArray arguments{
        folder.path("input.wav"), "-o", folder.path("render.wav"), "--bits", "32", "--block",
        juce::String(hostBlock)};
    for (const auto& [index, value] : settings)
    {
        const auto& spec = parameterTable[(size_t)index];
        hostValues.emplace_back(spec.name,
                                conversions.parameterTree().getParameter(spec.id)->convertTo0to1(value));
        arguments.addArray({"--set", juce::String(spec.id) + "=" + juce::String(value)});
    }

    ArdourSession session(*ardour, folder.file("home"), folder.file("session"));
    const auto installed = session.installPlugin(juce::File(QUELLORA_VST3_BUNDLE));
    ASSERT_TRUE(installed.wasOk()) << installed.getErrorMessage();
    const auto created = session.create(rate, hostValues);
    ASSERT_TRUE(created.wasOk()) << created.getErrorMessage();
    const auto placed = session.placeAudio(folder.file("input-L.wav"), folder.file("input-R.wav"),
                                           input.getNumSamples(), tailLength);
    ASSERT_TRUE(placed.wasOk()) << placed.getErrorMessage();
    const auto exported = session.exportTo(folder.file("ardour.wav"));
    ASSERT_TRUE(exported.wasOk()) << exported.getErrorMessage();

    const auto run = runCli(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto played = readAudioFile(folder.file("ardour.wav"));
    auto rendered = readAudioFile(folder.file("render.wav"));
    const int length = input.getNumSamples() + tailLength;
    ASSERT_EQ(played.audio.getNumSamples(), length);
    ASSERT_GE(rendered.audio.getNumSamples(), length);
    rendered.audio.setSize(2, length, true);

    // Equal up to the rounding of a 24-bit file: at most one step of 2^-23.
    const float lsb24 = 1.0f / 8388608.0f;
    const float difference = maxDifference(rendered.audio, played.audio);
    EXPECT_LE(difference, lsb24) << "largest difference " << difference / lsb24 << " steps of 24 bit";
}

} // namespace
} // namespace quellora::testing
