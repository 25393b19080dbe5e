// The text the editor shows for a value and reads back from what a user types.
#include "plugin/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quellora
{
namespace
{

TEST(ValueText, WritesEachKindOfValueWithItsUnit)
{
    struct Case
    {
        ParameterIndex index;
        float value;
        const char* text;
    };
    // The edge cases are in the rounding and the signs: 0.125 rounds up to 0.13, -0.04 rounds to
    // zero and loses its minus, and 7 st has no decimals where 7.5 st keeps one. A mode index of 9
    // lies past the last choice and shows that last one.
    const Case cases[] = {
        {decayTime, 2.5f, "2.50 s"},       {decayTime, 60.0f, "60.00 s"},
        {decayTime, 0.125f, "0.13 s"},     {preDelay, 35.0f, "35 ms"},
        {preDelay, 0.4f, "0 ms"},          {outputGain, 3.0f, "+3.0 dB"},
        {outputGain, -24.0f, "-24.0 dB"},  {outputGain, -0.04f, "0.0 dB"},
        {outputGain, 0.05f, "+0.1 dB"},    {shimmerPitch, 7.0f, "+7 st"},
        {shimmerPitch, -12.0f, "-12 st"},  {shimmerPitch, 7.5f, "+7.5 st"},
        {shimmerPitch, 0.0f, "0 st"},      {wetDryMix, 64.0f, "64 %"},
        {wetDryMix, 64.5f, "65 %"},        {imageInfluence, 100.0f, "100 %"},
        {shimmerDecay, 1.0f, "1.00 x"},    {modRate, 0.5f, "0.50 Hz"},
        {analysisMode, 2.0f, "Spectral"},  {analysisMode, 9.0f, "Textural"},
        {shimmerHarmonicLock, 1.0f, "on"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueText(c.index, c.value), c.text) << parameterTable[c.index].id << " " << c.value;
}

TEST(ValueText, ReadsANumberWithOrWithoutItsOwnUnitAndHoldsItToTheRange)
{
    struct Case
    {
        ParameterIndex index;
        const char* typed;
        std::optional<float> value;
    };
    // Spaces and the case of the unit do not matter, but another parameter's unit does: "3.2 ms"
    // is refused for a time in seconds. Numbers outside the range are held to it, so 12 Hz becomes
    // 10 and 0 s becomes 0.1, yet the very long run of digits is refused, not clamped. Choices and
    // switches take no typed number.
    const Case cases[] = {
        {decayTime, "3.2", 3.2f},
        {decayTime, " 3.2 s ", 3.2f},
        {decayTime, "3.2S", 3.2f},
        {preDelay, "35ms", 35.0f},
        {outputGain, "+3.0 dB", 3.0f},
        {outputGain, "-.5", -0.5f},
        {wetDryMix, "64%", 64.0f},
        {modRate, "12 Hz", 10.0f},
        {decayTime, "0", 0.1f},
        {decayTime, "3.2 ms", std::nullopt},
        {decayTime, "3.2.1", std::nullopt},
        {decayTime, "1e3", std::nullopt},
        {decayTime, "s", std::nullopt},
        {decayTime, "-", std::nullopt},
        {decayTime, "", std::nullopt},
        {decayTime, "fast", std::nullopt},
        {decayTime, "99999999999999999999999999999999999", std::nullopt},
        {analysisMode, "2", std::nullopt},
        {shimmerHarmonicLock, "1", std::nullopt},
    };
    for (const auto& c : cases)
    {
        const auto read = readTypedValue(c.index, c.typed);
        // Must stop the test on a mismatch, because the value is dereferenced below.
        ASSERT_EQ(read.has_value(), c.value.has_value()) << c.typed;
        if (read.has_value())
        {
            EXPECT_FLOAT_EQ(*read, *c.value) << c.typed;
        }
    }
}

// What the editor shows must read back to the value within the text's own rounding, for
// every float parameter across its range: the two directions may not drift apart.
TEST(ValueText, ShownTextReadsBackToTheValueItShows)
{
    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& spec = parameterTable[i];
        if (spec.kind != ParameterKind::floating)
            continue;
        // Twenty-one evenly spaced points, both ends included; on a range of 0 to 100, step 7
        // gives 35.
        for (int step = 0; step <= 20; ++step)
        {
            const float value = spec.minimum + (spec.maximum - spec.minimum) * (float)step / 20.0f;
            const auto text = valueText((ParameterIndex)i, value);
            const auto read = readTypedValue((ParameterIndex)i, text);
            ASSERT_TRUE(read.has_value()) << text;
            // Half a unit is the most that text in whole numbers can lose, as when 64.5 is shown
            // as 65 %.
            EXPECT_NEAR(*read, value, 0.5f + 1e-4f) << spec.id << ": " << text;
            // Showing the value just read gives the same text again, so confirming an unchanged
            // text repeatedly cannot make the value creep.
            EXPECT_EQ(valueText((ParameterIndex)i, *read), text) << spec.id;
        }
    }
}

} // namespace
} // namespace quellora
