// Every mode in the mode table stops at an exit request and gives the default record, and so
// does a picture it cannot analyse.
#include "ExitRequested.h"
#include "analysis/AnalysisModes.h"
#include "support/RecordChecks.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quellora
{
namespace
{

using namespace testing;

// Pictures that each mode has plenty to measure in: edges, stripes and colour.
std::vector<std::pair<const char*, juce::Image>> busyPictures()
{
    return {{"small step edge", makeStepEdge(64, 64)},
            {"step edge", makeStepEdge(256, 256)},
            {"colourful gradient", makeColourfulGradient(200, 150)},
            {"vertical stripes", makeStripes(256, 256, 4, StripeDirection::vertical)}};
}

class AnalysisMode : public ::testing::TestWithParam<int>
{
protected:
    ImageAnalysisResult analyse(const juce::Image& picture, const ExitCheck& shouldExit) const
    {
        return analysisModes[(size_t)GetParam()].analyse(picture, shouldExit);
    }
};

TEST_P(AnalysisMode, ExitRequestGivesTheDefaultRecord)
{
    const ExitRequested thread;
    for (const auto& [what, picture] : busyPictures())
        EXPECT_TRUE(isDefaultRecord(analyse(picture, ExitCheck(thread)))) << what;
}

TEST_P(AnalysisMode, AnEmptyPictureGivesTheDefaultRecord)
{
    EXPECT_TRUE(isDefaultRecord(analyse(juce::Image(), {})));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, AnalysisMode, ::testing::Range(0, numAnalysisModes),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::string(analysisModes[(size_t)info.param].name); });

} // namespace
} // namespace quellora
