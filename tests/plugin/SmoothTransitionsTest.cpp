// What a listener hears when the host moves the output's knobs or bypasses the plug-in: a
// 440 Hz sine through the processor must never jump by much more than it steps on its own.
#include "plugin/PluginProcessor.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace quellora;
using namespace quellora::testing;

namespace
{

constexpr double sampleRate = 44100.0;

// Plays a steady sine through the processor block by block and keeps both output channels.
class SinePlayer
{
public:
    SinePlayer(QuelloraProcessor& p, int blockSize) : processor(p), block(blockSize), buffer(2, blockSize)
    {
        processor.prepareToPlay(sampleRate, blockSize);
    }

    // Plays whole blocks for at least the given number of samples.
    void play(int samples, bool bypassed = false)
    {
        for (int done = 0; done < samples; done += block)
        {
            for (int i = 0; i < block; ++i)
            {
                const float x = amplitude * (float)std::sin(phase);
                phase = std::fmod(phase + juce::MathConstants<double>::twoPi * 440.0 / sampleRate,
                                  juce::MathConstants<double>::twoPi);
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, x);
            }
            if (bypassed)
                processor.processBlockBypassed(buffer, midi);
            else
                processor.processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c)
                out[(size_t)c].insert(out[(size_t)c].end(), buffer.getReadPointer(c),
                                      buffer.getReadPointer(c) + block);
        }
    }

    int played() const noexcept { return (int)out[0].size(); }

    // The largest sample-to-sample step of either channel over [from, to).
    float largestStep(int from, int to) const
    {
        float largest = 0.0f;
        for (const auto& channel : out)
            for (int i = std::max(from, 1); i < to; ++i)
                largest = std::max(largest, std::abs(channel[(size_t)i] - channel[(size_t)i - 1]));
        return largest;
    }

    float amplitude = 0.1f;

private:
    QuelloraProcessor& processor;
    int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double phase = 0.0;
    std::vector<float> out[2];
};

// Steady windows either side of a change, and the change itself, in samples.
constexpr int settleSamples = 88200;
constexpr int steadyWindow = 8820;
constexpr int changeWindow = 4410;

// The largest step from a change to the end of its window, over the larger of the steady
// steps just before and just after it.
float stepRatioAround(SinePlayer& player, int change)
{
    const int changeEnd = change + changeWindow;
    const float before = player.largestStep(change - steadyWindow, change);
    const float after = player.largestStep(changeEnd, changeEnd + steadyWindow);
    return player.largestStep(change, changeEnd) / std::max(before, after);
}

// Kept in the test's XML report (--gtest_output=xml), for comparing builds.
void recordRatio(const ::testing::Message& name, float ratio)
{
    ::testing::Test::RecordProperty(name.GetString(), std::to_string(ratio));
}

} // namespace

TEST(SmoothTransitions, AutomatedOutputKnobsRampInsteadOfJumpingAtEveryBlockSize)
{
    struct Case
    {
        ParameterIndex parameter;
        float from, to;
    };
    const Case cases[] = {
        {wetDryMix, 0.0f, 100.0f},   {wetDryMix, 100.0f, 0.0f},   {outputGain, 0.0f, 12.0f},
        {outputGain, 12.0f, -24.0f}, {stereoWidth, 0.0f, 100.0f}, {stereoWidth, 100.0f, 0.0f},
    };
    for (const int blockSize : {32, 512, 4096})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << parameterTable[(size_t)c.parameter].id << " " << c.from
                                              << " -> " << c.to << " at block " << blockSize);
            QuelloraProcessor processor;
            // Fully wet, so the width acts on all of the output.
            setParameter(processor, wetDryMix, c.parameter == stereoWidth ? 100.0f : 40.0f);
            setParameter(processor, c.parameter, c.from);
            SinePlayer player(processor, blockSize);
            player.play(settleSamples);
            const int change = player.played();
            setParameter(processor, c.parameter, c.to);
            player.play(changeWindow + steadyWindow);
            const float ratio = stepRatioAround(player, change);
            EXPECT_LE(ratio, 2.0f);
            recordRatio(::testing::Message() << parameterTable[(size_t)c.parameter].id << "_" << c.from
                                             << "_to_" << c.to << "_block_" << blockSize,
                        ratio);
        }
}

TEST(SmoothTransitions, BypassCrossFadesBothWaysAndLetsTheTailRingOut)
{
    for (const int blockSize : {32, 512})
    {
        SCOPED_TRACE(::testing::Message() << "block " << blockSize);
        QuelloraProcessor processor;
        setParameter(processor, wetDryMix, 60.0f);
        SinePlayer player(processor, blockSize);
        player.play(settleSamples);
        const int intoBypass = player.played();
        player.play(changeWindow + steadyWindow, true);
        const int outOfBypass = player.played();
        player.play(changeWindow + steadyWindow);
        const float into = stepRatioAround(player, intoBypass);
        const float outOf = stepRatioAround(player, outOfBypass);
        EXPECT_LE(into, 2.0f);
        EXPECT_LE(outOf, 2.0f);
        recordRatio(::testing::Message() << "bypass_on_block_" << blockSize, into);
        recordRatio(::testing::Message() << "bypass_off_block_" << blockSize, outOf);

        // Bypassed with the input gone: the reverb's tail goes on sounding and dies away.
        player.play(steadyWindow, true);
        const int silenceStarts = player.played();
        player.amplitude = 0.0f;
        player.play(changeWindow, true);
        EXPECT_GT(player.largestStep(silenceStarts + changeWindow / 2, player.played()), 0.0f);
    }

    // All dry there is no tail: once faded, the input passes bit for bit.
    QuelloraProcessor processor;
    setParameter(processor, wetDryMix, 0.0f);
    setParameter(processor, outputGain, -12.0f);
    juce::AudioBuffer<float> buffer(2, 256), input(2, 256);
    juce::MidiBuffer midi;
    processor.prepareToPlay(sampleRate, 256);
    for (int block = 0; block < 40; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                input.setSample(c, i, 0.25f * (float)std::sin(0.05 * (block * 256 + i) + c));
        buffer.makeCopyOf(input, true);
        if (block < 20)
            processor.processBlock(buffer, midi);
        else
            processor.processBlockBypassed(buffer, midi);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(buffer.getSample(c, i), input.getSample(c, i)) << c << " " << i;
}
