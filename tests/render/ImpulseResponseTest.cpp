// --impulse-response writes the response of the current settings and a plot beside it.
#include "RenderFixtures.h"

#include "analysis/ImageDecoding.h"

#include <gtest/gtest.h>

namespace quellora::testing
{
namespace
{

TEST(ImpulseResponse, WavIsTheProcessorsResponseAndAPlotLiesBesideIt)
{
    TempFolder folder;
    const auto run = runCli({"--impulse-response", folder.path("ir.wav"), "--set", "decayTime=1.5", "--set",
                             "wetDryMix=100", "--sample-rate", "32000", "--bits", "32", "--block", "256"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto response = readAudioFile(folder.file("ir.wav"));
    EXPECT_EQ(response.sampleRate, 32000.0);
    ASSERT_GT(response.audio.getNumSamples(), 0);

    // A half-scale impulse after half a second of silence, scaled back by two; the file starts
    // at the impulse.
    const int leadIn = 16000;
    juce::AudioBuffer<float> impulse(2, leadIn + 1);
    impulse.clear();
    impulse.setSample(0, leadIn, 0.5f);
    impulse.setSample(1, leadIn, 0.5f);
    // Its lead-in is the wait: no pre-roll before it.
    const auto direct = renderDirectly({{{decayTime, 1.5f}, {wetDryMix, 100.0f}}, {}, {}, 0.0}, impulse,
                                       32000.0, 256, leadIn + response.audio.getNumSamples());
    juce::AudioBuffer<float> expected(2, response.audio.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        expected.copyFrom(ch, 0, direct.getReadPointer(ch, leadIn), response.audio.getNumSamples(), 2.0f);
    EXPECT_EQ(maxDifference(response.audio, expected), 0.0f);

    const auto plot = decodeImageFile(folder.file("ir.png"));
    ASSERT_TRUE(plot.isValid());
    EXPECT_EQ(plot.getWidth(), 1000);
    EXPECT_EQ(plot.getHeight(), 600);
}

} // namespace
} // namespace quellora::testing
