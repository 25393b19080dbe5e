#include "plugin/ValueText.h"

#include "plugin/Parameters.h"

#include <cmath>

namespace quellora
{

namespace
{
// How a float parameter's value is written: its decimals, whether a positive value carries a
// "+" (for gains and intervals, where the direction matters), and whether a whole value drops
// its decimals (a shimmer of +7 st rather than +7.0 st).
struct NumberStyle
{
    int decimals = 0;
    bool signedValue = false;
    bool wholeWithoutDecimals = false;
};

NumberStyle styleOf(ParameterIndex index) noexcept
{
    switch (index)
    {
        case decayTime:
        case shimmerDecay:
        case modRate:
            return {2, false, false};
        case outputGain:
            return {1, true, false};
        case shimmerPitch:
            return {1, true, true};
        default:
            return {};
    }
}

// Written with integers so that no locale puts a comma in and halves round away from zero.
juce::String formatNumber(float value, const NumberStyle& style)
{
    long long scale = 1;
    for (int i = 0; i < style.decimals; ++i)
        scale *= 10;
    const long long steps = std::llround(std::fabs((double)value) * (double)scale);
    const long long whole = steps / scale;
    const long long fraction = steps % scale;

    // A value that rounds to zero has no sign: "0.0 dB", never "-0.0 dB".
    juce::String text = steps == 0 ? "" : value < 0.0f ? "-" : style.signedValue ? "+" : "";
    text << juce::String(whole);
    if (style.decimals > 0 && !(style.wholeWithoutDecimals && fraction == 0))
        text << "." << juce::String(fraction).paddedLeft('0', style.decimals);
    return text;
}

// The decimal number at the start of the text and where it ends, or -1: an optional sign, then
// digits with at most one point and at least one digit. No exponent.
int endOfDecimal(const juce::String& text)
{
    int i = 0;
    if (text[0] == '+' || text[0] == '-')
        ++i;
    int digits = 0;
    bool point = false;
    for (;; ++i)
    {
        const auto c = text[i];
        if (juce::CharacterFunctions::isDigit(c))
            ++digits;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    return digits > 0 ? i : -1;
}

// Longer than any value a person types; keeps the reader's work small.
constexpr int longestTypedValue = 32;
} // namespace

juce::String valueText(ParameterIndex index, float value)
{
    const auto& spec = parameterTable[(size_t)index];
    switch (spec.kind)
    {
        case ParameterKind::choice:
            return analysisModeNames[(size_t)juce::jlimit(0, numAnalysisModes - 1, (int)value)];
        case ParameterKind::boolean:
            return value >= 0.5f ? "on" : "off";
        case ParameterKind::floating:
            break;
    }
    return formatNumber(value, styleOf(index)) + " " + spec.label;
}

std::optional<float> readTypedValue(ParameterIndex index, const juce::String& text)
{
    const auto& spec = parameterTable[(size_t)index];
    const auto trimmed = text.trim();
    if (spec.kind != ParameterKind::floating || trimmed.length() > longestTypedValue)
        return std::nullopt;

    const int end = endOfDecimal(trimmed);
    if (end < 0)
        return std::nullopt;
    const auto unit = trimmed.substring(end).trim();
    if (unit.isNotEmpty() && !unit.equalsIgnoreCase(spec.label))
        return std::nullopt;

    const double number = trimmed.substring(0, end).getDoubleValue();
    if (!std::isfinite(number))
        return std::nullopt;
    return (float)juce::jlimit((double)spec.minimum, (double)spec.maximum, number);
}

} // namespace quellora
