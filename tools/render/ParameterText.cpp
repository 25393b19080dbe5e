/*
 * Translates between the text a user types for parameters and presets and the values the processor
 * takes. Assignments are split at the equals sign, looked up in the parameter table and parsed by
 * the kind of the parameter; a refusal comes back as a message built from the same table that
 * produces the help listing. Unknown parameter and preset names share one search for similar
 * spellings. The functions keep no state between calls.
 */
#include "ParameterText.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quellora
{

// Four decimals at most, without trailing zeros. Zeros go first and stop at the point, then the
// point goes: 60 becomes "60.0000", "60." and "60", while 0.1 ends as "0.1".
static juce::String formatNumber(float value)
{
    return juce::String(value, 4).trimCharactersAtEnd("0").trimCharactersAtEnd(".");
}

static juce::String modeNameList()
{
    juce::StringArray names;
    for (auto* name : analysisModeNames)
        names.add(name);
    return names.joinIntoString(", ");
}

juce::String describeAcceptedValues(const ParameterSpec& spec)
{
    switch (spec.kind)
    {
        case ParameterKind::choice:
            return modeNameList() + " (or 0 to " + juce::String((int)analysisModeNames.size() - 1) + ")";
        case ParameterKind::boolean:
            return "on or off (true/false, 1/0)";
        case ParameterKind::floating:
            break;
    }
    auto range = formatNumber(spec.minimum) + " to " + formatNumber(spec.maximum);
    return juce::String(spec.label).isEmpty() ? range : range + " " + spec.label;
}

// The whole text must be a finite decimal number; "6s" or "" are refused rather than read
// as a prefix.
static bool parseDecimal(const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    // strtod stops at the first character it cannot use, so the end pointer reaches the end of the
    // text only if all of it was a number. It also accepts "inf" and "nan" and returns infinity
    // for "1e999"; the finite check refuses those.
    value = std::strtod(utf8.c_str(), &end);
    return end == utf8.c_str() + utf8.size() && std::isfinite(value);
}

static bool parseIndex(const juce::String& text, int count, int& index)
{
    double number = 0.0;
    // Whole numbers from 0 to count - 1 pass: with a count of 4, "3" and "3.0" are taken, "1.5"
    // and "4" are not. Testing before the cast keeps the conversion within int.
    if (!parseDecimal(text, number) || number != std::floor(number) || number < 0.0 || number >= count)
        return false;
    index = (int)number;
    return true;
}

juce::Result parseAnalysisMode(const juce::String& text, int& modeIndex)
{
    const auto trimmed = text.trim();
    for (size_t i = 0; i < analysisModeNames.size(); ++i)
        if (trimmed.equalsIgnoreCase(analysisModeNames[i]))
        {
            modeIndex = (int)i;
            return juce::Result::ok();
        }
    if (parseIndex(trimmed, (int)analysisModeNames.size(), modeIndex))
        return juce::Result::ok();
    return juce::Result::fail("unknown analysis mode '" + text + "': use " + modeNameList() + " (or 0 to 3)");
}

static bool parseSwitch(const juce::String& text, float& value)
{
    const auto word = text.trim().toLowerCase();
    if (word == "on" || word == "true" || word == "1")
        value = 1.0f;
    else if (word == "off" || word == "false" || word == "0")
        value = 0.0f;
    else
        return false;
    return true;
}

// Returns false for text that cannot be read and for a number out of range alike; the caller tells
// the two apart. A floating number outside the range is still stored in value, so value counts
// only when the result is true.
static bool parseValue(const ParameterSpec& spec, const juce::String& text, float& value)
{
    switch (spec.kind)
    {
        case ParameterKind::choice:
        {
            int index = 0;
            if (!parseAnalysisMode(text, index))
                return false;
            value = (float)index;
            return true;
        }
        case ParameterKind::boolean:
            return parseSwitch(text, value);
        case ParameterKind::floating:
            break;
    }
    // Compared in the parameter's own precision: "0.1" is the lower end of a range from 0.1f.
    double number = 0.0;
    if (!parseDecimal(text, number))
        return false;
    value = (float)number;
    return value >= spec.minimum && value <= spec.maximum;
}

// Levenshtein distance in a single row. Before pass i, row[j] is the distance from the first i - 1
// characters of a to the first j of b; diagonal keeps the entry up and to the left that the
// previous step overwrote. For "ab" and "b" the row goes from 0 1 to 1 1 to 2 1, so the result is
// 1.
static int editDistance(const juce::String& a, const juce::String& b)
{
    std::vector<int> row((size_t)b.length() + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = (int)j;
    for (int i = 1; i <= a.length(); ++i)
    {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.length(); ++j)
        {
            const int above = row[(size_t)j];
            row[(size_t)j] = std::min({above + 1, row[(size_t)j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row.back();
}

// The names a mistyped one most likely meant: the same letters in another case, else the names
// it starts, else the nearest by at most three edits. Empty when nothing is close.
static juce::StringArray similarNames(const juce::String& typed, const juce::StringArray& names)
{
    const auto lower = typed.toLowerCase();
    juce::StringArray sameLetters, extending, nearest;
    int nearestDistance = 4;
    for (const auto& name : names)
    {
        const auto candidate = name.toLowerCase();
        if (candidate == lower)
            sameLetters.add(name);
        // Every name starts with the empty string, so without the first test an empty name would
        // match them all.
        if (lower.isNotEmpty() && candidate.startsWith(lower))
            extending.add(name);
        const int distance = editDistance(lower, candidate);
        if (distance < nearestDistance)
        {
            nearestDistance = distance;
            nearest.clear();
        }
        if (distance == nearestDistance)
            nearest.add(name);
    }
    return !sameLetters.isEmpty() ? sameLetters : !extending.isEmpty() ? extending : nearest;
}

static juce::StringArray parameterIds()
{
    juce::StringArray ids;
    for (const auto& spec : parameterTable)
        ids.add(spec.id);
    return ids;
}

// One name comes back as it is, three as "a, b or c"; an empty list gives an empty text.
static juce::String describeChoices(const juce::StringArray& ids)
{
    if (ids.size() < 2)
        return ids.joinIntoString("");
    return ids.joinIntoString(", ", 0, ids.size() - 1) + " or " + ids[ids.size() - 1];
}

static juce::Result unknownParameter(const juce::String& id)
{
    const auto ids = parameterIds();
    const auto similar = similarNames(id, ids);
    if (!similar.isEmpty())
        return juce::Result::fail("unknown parameter '" + id + "'; did you mean " + describeChoices(similar) +
                                  "?");
    return juce::Result::fail("unknown parameter '" + id + "'; known IDs: " + ids.joinIntoString(", "));
}

// result is written only when everything has passed, so a failed call leaves it as it was.
juce::Result parseParameterAssignment(const juce::String& text, ParameterAssignment& result)
{
    if (!text.containsChar('='))
        return juce::Result::fail("--set expects ID=VALUE, got '" + text + "'");

    const auto id = text.upToFirstOccurrenceOf("=", false, false).trim();
    auto valueText = text.fromFirstOccurrenceOf("=", false, false).trim();
    const int index = findParameterIndex(id);
    if (index < 0)
        return unknownParameter(id);

    const auto& spec = parameterTable[(size_t)index];
    // "50%" is how a percentage is written; on any other unit the sign would be misread.
    if (valueText.endsWithChar('%'))
    {
        if (juce::String(spec.label) != "%")
            return juce::Result::fail(juce::String(spec.id) + "=" + valueText + ": " + spec.name +
                                      " is not a percentage; it takes " + describeAcceptedValues(spec));
        // "50%" and "50 %" both leave "50".
        valueText = valueText.dropLastCharacters(1).trim();
    }
    float value = 0.0f;
    if (!parseValue(spec, valueText, value))
    {
        // Parsing again only picks the wording: for a switch, "2" is a number and reported as out
        // of range, "maybe" as not understood.
        double number = 0.0;
        const auto problem = parseDecimal(valueText, number) ? "is out of range" : "is not understood";
        return juce::Result::fail(juce::String(spec.id) + "=" + valueText + " " + problem + ": " + spec.name +
                                  " takes " + describeAcceptedValues(spec));
    }

    result.index = (ParameterIndex)index;
    result.value = value;
    return juce::Result::ok();
}

// A choice's default is stored as its index and is used to look up the name, so it must lie inside
// analysisModeNames.
static juce::String describeDefault(const ParameterSpec& spec)
{
    switch (spec.kind)
    {
        case ParameterKind::choice:
            return analysisModeNames[(size_t)spec.defaultValue];
        case ParameterKind::boolean:
            return spec.defaultValue >= 0.5f ? "on" : "off";
        case ParameterKind::floating:
            break;
    }
    return formatNumber(spec.defaultValue) +
           (juce::String(spec.label).isEmpty() ? "" : " " + juce::String(spec.label));
}

juce::String describeParameterTable()
{
    juce::String text;
    for (const auto& spec : parameterTable)
        text << juce::String(spec.id).paddedRight(' ', 21) << juce::String(spec.name).paddedRight(' ', 17)
             << describeAcceptedValues(spec) << " (default " << describeDefault(spec) << ")\n";
    return text;
}

// presetIndex is overwritten even on failure, with the negative value of the search, so it must
// not be used unless the result is ok.
juce::Result parsePresetName(const juce::String& text, int& presetIndex)
{
    presetIndex = findFactoryPreset(text);
    if (presetIndex >= 0)
        return juce::Result::ok();

    juce::StringArray names;
    for (const auto& preset : factoryPresets)
        names.add(preset.name);
    const auto similar = similarNames(text.trim(), names);
    if (!similar.isEmpty())
        return juce::Result::fail("unknown preset '" + text + "'; did you mean " + describeChoices(similar) +
                                  "?");
    return juce::Result::fail("unknown preset '" + text + "'; see --list-presets");
}

juce::String describeFactoryPresets()
{
    juce::String text;
    for (const auto& p : factoryPresets)
    {
        text << juce::String(p.name).paddedRight(' ', 20) << "decay " << formatNumber(p.decayTime)
             << " s, pre-delay " << formatNumber(p.preDelay) << " ms, wet " << formatNumber(p.wetDryMix)
             << " %";
        // A preset without shimmer gets no shimmer text. The plus sign is added by hand because a
        // negative pitch brings its own minus: 12 prints as "+12 st", -12 as "-12 st".
        if (p.shimmerAmount > 0.0f)
            text << ", shimmer " << formatNumber(p.shimmerAmount) << " % at "
                 << (p.shimmerPitch > 0.0f ? "+" : "") << formatNumber(p.shimmerPitch) << " st";
        text << "\n";
    }
    return text;
}

} // namespace quellora
