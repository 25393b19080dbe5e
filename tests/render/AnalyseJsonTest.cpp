// --analyse prints the very record the analysis gives, every field of it, as JSON.
#include "RenderFixtures.h"

#include "analysis/AnalysisModes.h"
#include "analysis/ImageDecoding.h"
#include "support/RecordChecks.h"

#include <gtest/gtest.h>

namespace quellora::testing
{
namespace
{

// Only an exact match passes: the JSON text is read back as a double and narrowed to float, so the
// CLI must print enough digits for the float to survive the trip. The assertions end this helper
// alone; the calling test goes on to the next field.
void expectNumber(const juce::var& json, const char* field, float expected)
{
    const auto value = json.getProperty(field, {});
    // A missing field comes back as a void var, which is neither kind. A whole number printed
    // without a decimal point parses as an int, so both kinds count as present.
    ASSERT_TRUE(value.isDouble() || value.isInt()) << field << " missing";
    EXPECT_EQ((float)(double)value, expected) << field;
}

template <size_t size>
void expectList(const juce::var& json, const char* field, const std::array<float, size>& expected)
{
    const auto* list = json.getProperty(field, {}).getArray();
    ASSERT_NE(list, nullptr) << field << " missing";
    // The length is settled before any element is read, because a JUCE array gives an empty var
    // for an index past its end and that would compare as 0.
    ASSERT_EQ(list->size(), (int)size) << field;
    for (size_t i = 0; i < size; ++i)
        EXPECT_EQ((float)(double)(*list)[(int)i], expected[i]) << field << "[" << i << "]";
}

// The type is checked before the value, since a var holding 1 or a string would also convert to
// bool and could pass for a flag.
void expectFlag(const juce::var& json, const char* field, bool expected)
{
    const auto value = json.getProperty(field, {});
    ASSERT_TRUE(value.isBool()) << field << " missing";
    EXPECT_EQ((bool)value, expected) << field;
}

TEST(AnalyseJson, CarriesEveryFieldOfTheRecordOfEachMode)
{
    TempFolder folder;
    writeTestPicture(folder.file("picture.png"));
    const auto picture = decodeImageFile(folder.file("picture.png")).convertedToFormat(juce::Image::ARGB);

    // The loop runs over the table of names, so a mode added there is tested without a change
    // here.
    for (int mode = 0; mode < (int)analysisModeNames.size(); ++mode)
    {
        SCOPED_TRACE(analysisModeNames[(size_t)mode]);
        const auto run = runCli(
            {"--analyse", folder.path("picture.png"), "--mode", analysisModeNames[(size_t)mode]}, false);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto json = juce::JSON::parse(run.output);
        ASSERT_TRUE(json.isObject()) << run.output;

        const auto expected = expectedRecord(picture, mode);

        expectNumber(json, "overlayCentre", expected.overlayCentre);
        expectNumber(json, "diffusion", expected.diffusion);
        expectNumber(json, "hfDamping", expected.hfDamping);
        expectNumber(json, "lfDamping", expected.lfDamping);
        expectNumber(json, "modDepth", expected.modDepth);
        expectNumber(json, "modRate", expected.modRate);
        expectNumber(json, "stereoWidth", expected.stereoWidth);
        expectNumber(json, "overlayScale", expected.overlayScale);
        expectList(json, "lineDecayScale", expected.lineDecayScale);
        expectList(json, "features", expected.features);
        expectList(json, "lineLengthMs", expected.lineLengthMs);
        expectList(json, "feedbackMatrix", expected.feedbackMatrix);
        expectFlag(json, "hasLineData", expected.hasLineData);
        expectFlag(json, "valid", true);
        // Eight numbers, four lists and two flags make 14. A field added to the JSON fails here
        // until it gets a check above and the count is raised.
        EXPECT_EQ(json.getDynamicObject()->getProperties().size(), 14) << "fields beyond the record";
    }
}

TEST(AnalyseJson, ModeByIndexGivesTheSameRecordAsByName)
{
    TempFolder folder;
    writeTestPicture(folder.file("picture.png"));
    const auto byName = runCli({"--analyse", folder.path("picture.png"), "--mode", "textural"}, false);
    // The 3 must stay the index of "textural"; if the modes are reordered, this argument has to
    // follow.
    const auto byIndex = runCli({"--analyse", folder.path("picture.png"), "--mode", "3"}, false);
    ASSERT_EQ(byName.exitCode, 0);
    EXPECT_EQ(byName.output, byIndex.output);
}

} // namespace
} // namespace quellora::testing
