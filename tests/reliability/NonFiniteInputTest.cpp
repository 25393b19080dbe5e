#include "ReliabilityFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace quellora;
using namespace quellora::testing;

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Every parameter at one end of its range: all low, all high, and a few mixed corners drawn
// from a fixed seed, so shimmer, full feedback, full wet and both gains all get their turn.
std::vector<std::vector<bool>> extremeCorners()
{
    std::vector<std::vector<bool>> corners{std::vector<bool>(numParameters, false),
                                           std::vector<bool>(numParameters, true)};
    std::mt19937 random(99);
    for (int c = 0; c < 6; ++c)
    {
        std::vector<bool> corner(numParameters);
        for (size_t i = 0; i < corner.size(); ++i)
            corner[i] = (random() & 1) != 0;
        corners.push_back(corner);
    }
    return corners;
}

juce::String describe(const std::vector<bool>& corner)
{
    juce::String text;
    for (size_t i = 0; i < corner.size(); ++i)
        text << parameterTable[i].id << (corner[i] ? "=max " : "=min ");
    return text;
}

void setCorner(QuelloraProcessor& processor, const std::vector<bool>& corner)
{
    size_t i = 0;
    setAllParameters(processor, [&](const ParameterSpec& p) { return corner[i++] ? p.maximum : p.minimum; });
}

class NonFiniteInput : public ::testing::Test
{
protected:
    static std::unique_ptr<QuelloraProcessor> preparedAt(const std::vector<bool>& corner)
    {
        auto processor = std::make_unique<QuelloraProcessor>();
        processor->prepareToPlay(sampleRate, blockSize);
        setCorner(*processor, corner);
        return processor;
    }

    // Plays blocks of noise; while poisoning, about one sample in 500 is NaN, +Inf or -Inf.
    // Returns the number of output samples that were not finite.
    int play(QuelloraProcessor& processor, int blocks, bool poison, double* energy = nullptr)
    {
        constexpr float values[] = {std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity()};
        int nonFinite = 0;
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    float x = (float)((int)(random() % 2001) - 1000) * 0.0004f;
                    if (poison && random() % 500 == 0)
                        x = values[random() % 3];
                    buffer.setSample(ch, i, x);
                }
            processor.processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float y = buffer.getSample(ch, i);
                    if (!std::isfinite(y))
                        ++nonFinite;
                    else if (energy != nullptr)
                        *energy += (double)y * y;
                }
        }
        return nonFinite;
    }

    std::mt19937 random{2024};
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;
};

} // namespace

// The engine mends non-finite samples where they enter, for the wet and the dry path.
TEST_F(NonFiniteInput, OutputStaysFiniteWhileTheInputCarriesNanAndInfinities)
{
    for (const auto& corner : extremeCorners())
    {
        SCOPED_TRACE(describe(corner));
        auto processor = preparedAt(corner);
        EXPECT_EQ(play(*processor, 200, true), 0);
    }
}

// Once the input is finite again the output is finite at once and still carries sound:
// nothing non-finite latched into the delay lines, filters, shimmer or limiter.
TEST_F(NonFiniteInput, TailRecoversAsSoonAsTheInputIsFiniteAgain)
{
    for (const auto& corner : extremeCorners())
    {
        SCOPED_TRACE(describe(corner));
        auto processor = preparedAt(corner);
        play(*processor, 200, true);

        double energy = 0.0;
        EXPECT_EQ(play(*processor, 400, false, &energy), 0);
        EXPECT_GT(energy, 0.0) << "the output went silent after the non-finite input";
    }
}

// Finite samples far beyond full scale (a damaged file read as float) are bounded where they
// enter: the output stays finite and under the limiter's ceiling at every corner.
TEST_F(NonFiniteInput, EnormousFiniteInputGivesFiniteOutputUnderTheCeiling)
{
    constexpr float ceiling = 1.08f;
    for (const auto& corner : extremeCorners())
    {
        SCOPED_TRACE(describe(corner));
        auto processor = preparedAt(corner);
        float loudest = 0.0f;
        int nonFinite = 0;
        for (int b = 0; b < 100; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample(ch, i,
                                     (random() & 1 ? 3.0e38f : -3.0e38f) * (float)(random() % 1000) * 0.001f);
            processor->processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float y = buffer.getSample(ch, i);
                    nonFinite += std::isfinite(y) ? 0 : 1;
                    loudest = std::isfinite(y) ? std::max(loudest, std::abs(y)) : loudest;
                }
        }
        EXPECT_EQ(nonFinite, 0);
        EXPECT_LE(loudest, ceiling);
    }
}
