/*
 * Checks the image helpers from the bottom up: reading one pixel and its luminance, rescaling a
 * picture, and turning a picture into a 256 by 256 luminance grid. Most expectations are exact,
 * because flat areas must survive scaling bit for bit and the rescaler must agree with a plainly
 * written reference. Pixels are stored premultiplied, so raw comparisons use stored values while
 * readPixel gives unpremultiplied ones. An exit request makes the rescaler return an invalid image
 * and the grid builder an empty grid.
 */
#include "ExitRequested.h"
#include "support/RecordChecks.h"
#include "analysis/PictureRescale.h"
#include "analysis/LuminanceGrid.h"
#include "analysis/PixelReading.h"
#include "support/ReferenceRescale.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace quellora
{
namespace
{

using namespace testing;

TEST(PixelReading, HalfTransparentRedReadsUnpremultiplied)
{
    juce::Image picture(juce::Image::ARGB, 1, 1, true);
    {
        // The inner scope ends write access before the picture is opened again for reading.
        const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::readWrite);
        auto* pixel = reinterpret_cast<juce::PixelARGB*>(bitmap.getPixelPointer(0, 0));
        pixel->setARGB(128, 128, 0, 0); // stored premultiplied
    }
    const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::readOnly);
    const auto p = readPixel(bitmap, 0, 0);
    // Stored red 128 at alpha 128 scales back to 128 * 255 / 128 = 255, so the luminance is the
    // full red weight, with no darkening from the alpha.
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.b, 0);
    EXPECT_FLOAT_EQ(luminance(p), 0.2126f);
}

TEST(PixelReading, TransparentReadsBlackAndWhiteIsExactlyOne)
{
    // The cast picks the 0..255 overload of withAlpha; a plain 0 would be ambiguous with the float
    // one.
    const auto transparent = makeFlatPicture(1, 1, juce::Colours::white.withAlpha((juce::uint8)0));
    const juce::Image::BitmapData clear(transparent, juce::Image::BitmapData::readOnly);
    const auto p = readPixel(clear, 0, 0);
    EXPECT_EQ(p.r + p.g + p.b, 0);

    // Exact comparison on purpose: the three weights have to add up to 1 without a rounding error.
    EXPECT_EQ(luminance(PixelRgb{255, 255, 255}), 1.0f);
    EXPECT_EQ(luminance(PixelRgb{0, 0, 0}), 0.0f);
}

// Every pixel of the result, as raw ARGB, equals the given one.
void expectEveryPixel(const juce::Image& picture, juce::uint32 argb)
{
    // The picture must be ARGB, as each pixel is read as a four-byte PixelARGB. Mismatches are
    // counted so that a bad picture gives one failure instead of thousands.
    const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::readOnly);
    int wrong = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            wrong +=
                reinterpret_cast<const juce::PixelARGB*>(bitmap.getPixelPointer(x, y))->getNativeARGB() !=
                argb;
    EXPECT_EQ(wrong, 0);
}

TEST(PictureRescale, FlatPictureStaysExactlyFlatAtEverySize)
{
    struct Case
    {
        int width, height, targetWidth, targetHeight;
    };
    // The sizes cover growing, shrinking, one axis of each, and extreme shapes. Sizes one off from
    // 256 or 16 give uneven pixel weights, where a sum slightly off from one would shift the
    // colour.
    const Case cases[] = {{1, 1, 256, 256},     {7, 7, 256, 256},     {2, 2, 16, 16},
                          {300, 200, 256, 256}, {1, 10000, 256, 256}, {10000, 1, 16, 16},
                          {257, 255, 256, 256}, {4000, 3000, 16, 16}, {255, 257, 16, 16},
                          {17, 15, 16, 16},     {16, 16, 256, 256},   {3, 2000, 256, 256},
                          {2000, 3, 256, 256}};
    const auto colour = juce::Colour(0x80c06020); // half transparent: premultiplied values must survive too
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + "x" + juce::String(c.height));
        const auto source = makeFlatPicture(c.width, c.height, colour);
        // The expected value is read from the source's first pixel, because the stored form is
        // premultiplied and differs from the colour passed in. The temporary BitmapData lives
        // until the end of this statement, and the value is copied out before then.
        const auto expected = reinterpret_cast<const juce::PixelARGB*>(
                                  juce::Image::BitmapData(source, juce::Image::BitmapData::readOnly).data)
                                  ->getNativeARGB();
        const auto scaled = rescalePicture(source, c.targetWidth, c.targetHeight);
        ASSERT_EQ(scaled.getWidth(), c.targetWidth);
        ASSERT_EQ(scaled.getHeight(), c.targetHeight);
        expectEveryPixel(scaled, expected);
    }
}

TEST(PictureRescale, PictureOfTheTargetSizeIsUsedUnchanged)
{
    const auto source = makeColourfulGradient(256, 256);
    const auto scaled = rescalePicture(source, 256, 256);
    // Compares the pixel storage itself, not its contents: the result shares the source's data, so
    // drawing into one would change the other.
    EXPECT_EQ(scaled.getPixelData(), source.getPixelData());
}

TEST(PictureRescale, ShrinkingAveragesTheCoveredAreaAndGrowingInterpolates)
{
    struct Case
    {
        juce::Image source;
        int width;
        std::vector<int> reds;
    };
    const Case cases[] = {
        // Two source pixels per output pixel, and a middle output pixel straddling two inputs.
        {makeStepEdge(4, 1), 2, {0, 255}},
        {makeStepEdge(4, 1), 3, {0, 128, 255}},
        // Centres at -3/8, -1/8, 1/8, 3/8, 5/8, 7/8, 9/8 and 11/8 of the way from black to white,
        // clamped at both ends: 255 times 0, 0, 32/256, 96/256, 160/256, 224/256, 1, 1.
        {makeStepEdge(2, 1), 8, {0, 0, 32, 96, 159, 223, 255, 255}},
    };
    // With 4 pixels shrunk to 3, the middle output covers source 1.33 to 2.67, half black and half
    // white, and 127.5 rounds up to 128. When growing, 255 * 160 / 256 = 159.4 gives 159.
    for (const auto& c : cases)
    {
        const auto scaled = rescalePicture(c.source, c.width, 1);
        ASSERT_EQ(scaled.getWidth(), c.width);
        for (int x = 0; x < c.width; ++x)
            EXPECT_EQ(scaled.getPixelAt(x, 0).getRed(), c.reds[(size_t)x]) << c.width << " wide, pixel " << x;
    }
}

juce::Image makeNoise(int width, int height)
{
    // The pixels start uninitialised, which is fine because the loops below write each one.
    juce::Image picture(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::writeOnly);
    // A fixed seed gives the same noise on every run, so a failure can be repeated. It must not be
    // zero, since the xorshift steps below would then yield only zeros.
    std::uint32_t state = 2463534242u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Every third row is forced opaque and the others keep a random alpha, so both kinds
            // of pixel are mixed within one picture.
            bitmap.setPixelColour(x, y, juce::Colour(state | (y % 3 == 0 ? 0xff000000u : 0u)));
        }
    return picture;
}

TEST(PictureRescale, MatchesTheRescaleWrittenPlainly)
{
    struct Case
    {
        int width, height, targetWidth, targetHeight;
    };
    // Shrinking across several column blocks with picture rows shared between output rows,
    // growing by a little and by a lot, one axis growing while the other shrinks or keeps.
    const Case cases[] = {{1300, 37, 256, 16}, {600, 700, 256, 256}, {513, 1025, 256, 256},
                          {7, 5, 16, 16},      {255, 255, 256, 256}, {16, 16, 256, 256},
                          {2000, 3, 16, 16},   {3, 2000, 16, 256},   {5, 1500, 256, 256},
                          {1500, 5, 256, 256}, {256, 100, 256, 256}, {100, 256, 256, 256}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + "x" + juce::String(c.height));
        const auto source = makeNoise(c.width, c.height);
        const auto scaled = rescalePicture(source, c.targetWidth, c.targetHeight);
        const auto expected = referenceRescale(source, c.targetWidth, c.targetHeight);
        const juce::Image::BitmapData a(scaled, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b(expected, juce::Image::BitmapData::readOnly);
        int differing = 0;
        // Rows are compared one at a time over width * 4 bytes, because a line in memory may be
        // longer than its pixels and the padding is undefined. The count is of differing rows, not
        // pixels.
        for (int y = 0; y < c.targetHeight; ++y)
            differing +=
                std::memcmp(a.getLinePointer(y), b.getLinePointer(y), (size_t)c.targetWidth * 4) != 0;
        EXPECT_EQ(differing, 0);
    }
}

TEST(PictureRescale, ConvertsOtherPixelFormats)
{
    const auto rgb = makeFlatPicture(40, 30, juce::Colour(0xff336699), juce::Image::RGB);
    const auto scaled = rescalePicture(rgb, 16, 16);
    EXPECT_EQ(scaled.getFormat(), juce::Image::ARGB);
    // At full alpha the premultiplied value equals the plain colour, so the literal can be
    // compared directly.
    expectEveryPixel(scaled, 0xff336699);
}

TEST(PictureRescale, StopsWhenAskedToExit)
{
    const ExitRequested thread;
    // Side 300 shrinks to 256 and side 30 grows, so the exit request has to be honoured in both
    // directions.
    for (const int side : {300, 30})
        EXPECT_FALSE(
            rescalePicture(makeFlatPicture(side, side, juce::Colours::grey), 256, 256, ExitCheck(thread))
                .isValid())
            << side;
}

TEST(LuminanceGrid, OnePixelFillsTheWholeGrid)
{
    const auto grid = makeLuminanceGrid(makeFlatPicture(1, 1, juce::Colour(0xff4080c0)), {});
    // 65536 is 256 * 256. The assertion ends the test on a wrong size, before grid[0] is read from
    // a grid that might be empty.
    ASSERT_EQ(grid.size(), 65536u);
    for (const float value : grid)
        ASSERT_EQ(value, grid[0]);
    EXPECT_EQ(grid[0], luminance(PixelRgb{0x40, 0x80, 0xc0}));
}

TEST(LuminanceGrid, ClampedAccessRepeatsTheBorder)
{
    const auto grid = makeLuminanceGrid(makeStepEdge(256, 256), {});
    // Coordinates are clamped per axis: (-5, 10) reads column 0, which is black, (300, -1) reads
    // (255, 0), and (128, 300) reads row 255 of the first white column.
    EXPECT_EQ(gridAt(grid, -5, 10), 0.0f);
    EXPECT_EQ(gridAt(grid, 300, -1), 1.0f);
    EXPECT_EQ(gridAt(grid, 128, 300), 1.0f);
}

TEST(LuminanceGrid, EmptyWhenAskedToExit)
{
    const ExitRequested thread;
    // The picture already has the grid's size and needs no scaling, yet the request must still be
    // noticed. The result is empty rather than partly filled, so callers can test for it.
    EXPECT_TRUE(makeLuminanceGrid(makeFlatPicture(256, 256, juce::Colours::grey), ExitCheck(thread)).empty());
}

} // namespace
} // namespace quellora
