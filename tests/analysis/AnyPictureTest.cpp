// Every mode and the post-step on pictures of odd sizes and of every file kind, through the
// real decoders, and the same record bit for bit on a second run.
#include "support/RecordChecks.h"
#include "analysis/AnalysisModes.h"
#include "analysis/ImageAnalyser.h"
#include "analysis/ImageDecoding.h"
#include "support/MessagePump.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace quellora
{
namespace
{

using namespace testing;

// As the analyser does: its private copy is always ARGB.
juce::Image asArgb(const juce::Image& picture)
{
    return picture.convertedToFormat(juce::Image::ARGB);
}

// Runs the two stages in the order the record needs: the mode fills a fresh record, then
// deriveLineData completes it in place, reading the picture a second time. The empty exit check
// lets the mode run to its end.
ImageAnalysisResult completeAnalysis(int mode, const juce::Image& picture)
{
    auto record = analyseMode(mode, picture, {});
    deriveLineData(picture, record);
    return record;
}

// Runs each mode twice, the second time on a copy with its own pixel memory, so a result that
// depended on a buffer's address or on something left over from the first run would differ. The
// comparison is by bits, not within a tolerance.
void expectDeterministicAndComplete(const juce::Image& picture)
{
    for (int mode = 0; mode < numAnalysisModes; ++mode)
    {
        SCOPED_TRACE("mode " + juce::String(mode));
        const auto first = completeAnalysis(mode, picture);
        const auto second = completeAnalysis(mode, picture.createCopy());
        EXPECT_TRUE(sameBits(first, second));
        expectCompleteLineData(first);
    }
}

TEST(AnyPicture, OddSizesGiveCompleteRepeatableRecords)
{
    struct Case
    {
        int width, height;
    };
    // A side of 1 leaves a pixel without neighbours in that direction, 7 stops one short of a
    // block of 8, and 257 goes one past a power of two.
    const Case cases[] = {{1, 1}, {2, 2}, {7, 7}, {8, 8}, {1, 10000}, {10000, 1}, {257, 3}, {640, 480}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + "x" + juce::String(c.height));
        expectDeterministicAndComplete(makeColourfulGradient(c.width, c.height));
    }
}

TEST(AnyPicture, ModesThatCannotAnalyseStillGetLineData)
{
    // Too small for the textural blocks and for six colour clusters.
    const auto tiny = makeFlatPicture(2, 2, juce::Colours::orange);
    // Both modes hand back the default record for these four pixels, so deriveLineData has to
    // complete the line data without any measurement from the mode.
    for (const int mode : {2, 3})
    {
        auto record = analyseMode(mode, tiny, {});
        EXPECT_TRUE(isDefaultRecord(record));
        deriveLineData(tiny, record);
        expectCompleteLineData(record);
    }
}

TEST(AnyPicture, EveryFileKindDecodesAndAnalyses)
{
    struct Case
    {
        PictureFileKind kind;
        juce::Image picture;
    };
    const auto colourful = makeColourfulGradient(123, 77);
    // Two colours fit a palette of 256 without any colour reduction, which the gradient could not
    // promise.
    const auto fewColours = makeCheckerboard(90, 61, 7, juce::Colours::darkgreen, juce::Colours::gold);
    const Case cases[] = {
        {PictureFileKind::png, makeAlphaGradient(99, 50)},
        {PictureFileKind::pngGrey, colourful},
        {PictureFileKind::png16, colourful},
        {PictureFileKind::pngPaletted, fewColours},
        {PictureFileKind::jpeg, colourful},
        {PictureFileKind::jpegProgressive, colourful},
        {PictureFileKind::bmp, colourful},
        {PictureFileKind::gif, fewColours},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String("kind ") + juce::String((int)c.kind));
        const TempFolder folder;
        const auto file = writePictureInto(folder, c.picture, c.kind);
        ASSERT_TRUE(file.existsAsFile());
        const auto decoded = decodeImageFile(file);
        ASSERT_TRUE(decoded.isValid());
        // Just the size is compared, because JPEG and grey files do not keep the pixels as they
        // were. LosslessFilesAnalyseLikeTheirPicture checks the content of the exact kinds.
        EXPECT_EQ(decoded.getWidth(), c.picture.getWidth());
        EXPECT_EQ(decoded.getHeight(), c.picture.getHeight());
        expectDeterministicAndComplete(asArgb(decoded));
    }
}

TEST(AnyPicture, OddSizesThroughTheDecoders)
{
    struct Case
    {
        int width, height;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {7, 7}, {1, 10000}, {10000, 1}};
    // A side of 1 pixel fills just a sliver of a JPEG's 8 x 8 block, and the progressive kind has
    // to refine that sliver over several scans.
    for (const auto& c : cases)
        for (const auto kind : {PictureFileKind::png, PictureFileKind::jpegProgressive, PictureFileKind::gif})
        {
            SCOPED_TRACE(juce::String(c.width) + "x" + juce::String(c.height) + " kind " +
                         juce::String((int)kind));
            const auto picture =
                makeCheckerboard(c.width, c.height, 3, juce::Colours::teal, juce::Colours::white);
            const TempFolder folder;
            const auto file = writePictureInto(folder, picture, kind);
            ASSERT_TRUE(file.existsAsFile());
            const auto decoded = decodeImageFile(file);
            ASSERT_TRUE(decoded.isValid());
            expectDeterministicAndComplete(asArgb(decoded));
        }
}

TEST(AnyPicture, LosslessFilesAnalyseLikeTheirPicture)
{
    const auto fewColours = makeCheckerboard(64, 40, 5, juce::Colours::navy, juce::Colours::salmon);
    // The picture that never went through a file sets the expected record. JPEG is left out below
    // because it is lossy, and the grey PNG because it cannot hold navy and salmon.
    const auto expected = completeAnalysis(1, fewColours);
    for (const auto kind : {PictureFileKind::png, PictureFileKind::png16, PictureFileKind::pngPaletted,
                            PictureFileKind::bmp, PictureFileKind::gif})
    {
        const TempFolder folder;
        const auto file = writePictureInto(folder, fewColours, kind);
        ASSERT_TRUE(file.existsAsFile());
        const auto decoded = asArgb(decodeImageFile(file));
        EXPECT_TRUE(sameBits(completeAnalysis(1, decoded), expected)) << (int)kind;
    }
}

TEST(AnyPicture, AnalyserThreadPublishesWhatTheModesCompute)
{
    const auto picture = makeColourfulGradient(300, 200);
    for (int mode = 0; mode < numAnalysisModes; ++mode)
    {
        ImageAnalyser analyser;
        std::optional<ImageAnalysisResult> published;
        analyser.analyse(picture, mode, [&published](ImageAnalysisResult r) { published = r; });
        // The callback fills the optional while messages are pumped. The assertion ends the test
        // if that never happens, since the dereference below needs a value.
        ASSERT_TRUE(pumpUntil([&] { return published.has_value(); }));
        auto expected = completeAnalysis(mode, picture);
        // The published record is expected to be marked valid, so the directly computed one gets
        // the same mark before their bits are compared.
        expected.valid = true;
        EXPECT_TRUE(sameBits(*published, expected)) << mode;
    }
}

} // namespace
} // namespace quellora
