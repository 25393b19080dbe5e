#include "ExitRequested.h"
#include "support/RecordChecks.h"
#include "analysis/AreaRescale.h"
#include "analysis/LuminanceGrid.h"
#include "analysis/PixelReading.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quellora
{
namespace
{

using namespace testing;

TEST(PixelReading, HalfTransparentRedReadsUnpremultiplied)
{
    juce::Image picture(juce::Image::ARGB, 1, 1, true);
    {
        const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::readWrite);
        auto* pixel = reinterpret_cast<juce::PixelARGB*>(bitmap.getPixelPointer(0, 0));
        pixel->setARGB(128, 128, 0, 0); // stored premultiplied
    }
    const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::readOnly);
    const auto p = readPixel(bitmap, 0, 0);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.b, 0);
    EXPECT_FLOAT_EQ(luminance(p), 0.2126f);
}

TEST(PixelReading, TransparentReadsBlackAndWhiteIsExactlyOne)
{
    const auto transparent = makeFlatPicture(1, 1, juce::Colours::white.withAlpha((juce::uint8)0));
    const juce::Image::BitmapData clear(transparent, juce::Image::BitmapData::readOnly);
    const auto p = readPixel(clear, 0, 0);
    EXPECT_EQ(p.r + p.g + p.b, 0);

    EXPECT_EQ(luminance(PixelRgb{255, 255, 255}), 1.0f);
    EXPECT_EQ(luminance(PixelRgb{0, 0, 0}), 0.0f);
}

// Every pixel of the result, as raw ARGB, equals the given one.
void expectEveryPixel(const juce::Image& picture, juce::uint32 argb)
{
    const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::readOnly);
    int wrong = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            wrong +=
                reinterpret_cast<const juce::PixelARGB*>(bitmap.getPixelPointer(x, y))->getNativeARGB() !=
                argb;
    EXPECT_EQ(wrong, 0);
}

TEST(AreaRescale, FlatPictureStaysExactlyFlatAtEverySize)
{
    struct Case
    {
        int width, height, targetWidth, targetHeight;
    };
    const Case cases[] = {{1, 1, 256, 256},     {7, 7, 256, 256},     {2, 2, 16, 16},
                          {300, 200, 256, 256}, {1, 10000, 256, 256}, {10000, 1, 16, 16},
                          {257, 255, 256, 256}, {4000, 3000, 16, 16}, {255, 257, 16, 16},
                          {17, 15, 16, 16}};
    const auto colour = juce::Colour(0x80c06020); // half transparent: premultiplied values must survive too
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + "x" + juce::String(c.height));
        const auto source = makeFlatPicture(c.width, c.height, colour);
        const auto expected = reinterpret_cast<const juce::PixelARGB*>(
                                  juce::Image::BitmapData(source, juce::Image::BitmapData::readOnly).data)
                                  ->getNativeARGB();
        const auto scaled = rescaleByAreaAverage(source, c.targetWidth, c.targetHeight);
        ASSERT_EQ(scaled.getWidth(), c.targetWidth);
        ASSERT_EQ(scaled.getHeight(), c.targetHeight);
        expectEveryPixel(scaled, expected);
    }
}

TEST(AreaRescale, PictureOfTheTargetSizeIsUsedUnchanged)
{
    const auto source = makeColourfulGradient(256, 256);
    const auto scaled = rescaleByAreaAverage(source, 256, 256);
    EXPECT_EQ(scaled.getPixelData(), source.getPixelData());
}

TEST(AreaRescale, AveragesTheCoveredArea)
{
    // Two source pixels per output pixel, and a third output pixel straddling two inputs.
    const auto steps = makeStepEdge(4, 1); // black, black, white, white
    const auto halved = rescaleByAreaAverage(steps, 2, 1);
    EXPECT_EQ(halved.getPixelAt(0, 0).getRed(), 0);
    EXPECT_EQ(halved.getPixelAt(1, 0).getRed(), 255);
    const auto thirds = rescaleByAreaAverage(steps, 3, 1);
    EXPECT_EQ(thirds.getPixelAt(0, 0).getRed(), 0);
    EXPECT_EQ(thirds.getPixelAt(1, 0).getRed(), 128); // half black, half white
    EXPECT_EQ(thirds.getPixelAt(2, 0).getRed(), 255);
}

// The area average written the plain way: every output pixel sums the source pixels under it,
// each weighted by its overlap, in units of 1/(output size) of a source pixel per axis.
juce::Image referenceAreaAverage(const juce::Image& source, int width, int height)
{
    const int sw = source.getWidth(), sh = source.getHeight();
    juce::Image result(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData in(source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out(result, juce::Image::BitmapData::writeOnly);
    const auto overlap = [](std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1)
    { return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::uint64_t sums[4] = {0, 0, 0, 0};
            for (int sy = (int)((std::int64_t)y * sh / height);
                 sy <= (int)(((std::int64_t)y + 1) * sh - 1) / height; ++sy)
                for (int sx = (int)((std::int64_t)x * sw / width);
                     sx <= (int)(((std::int64_t)x + 1) * sw - 1) / width; ++sx)
                {
                    const auto wy = overlap((std::int64_t)sy * height, ((std::int64_t)sy + 1) * height,
                                            (std::int64_t)y * sh, ((std::int64_t)y + 1) * sh);
                    const auto wx = overlap((std::int64_t)sx * width, ((std::int64_t)sx + 1) * width,
                                            (std::int64_t)x * sw, ((std::int64_t)x + 1) * sw);
                    const auto* p = in.getPixelPointer(sx, sy);
                    for (int k = 0; k < 4; ++k)
                        sums[k] += (std::uint64_t)(wx * wy) * p[k];
                }
            const auto total = (std::uint64_t)sw * (std::uint64_t)sh;
            auto* q = out.getPixelPointer(x, y);
            for (int k = 0; k < 4; ++k)
                q[k] = (std::uint8_t)((sums[k] + total / 2) / total);
        }
    return result;
}

juce::Image makeNoise(int width, int height)
{
    juce::Image picture(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::writeOnly);
    std::uint32_t state = 2463534242u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            bitmap.setPixelColour(x, y, juce::Colour(state | (y % 3 == 0 ? 0xff000000u : 0u)));
        }
    return picture;
}

TEST(AreaRescale, MatchesTheAreaAverageWrittenPlainly)
{
    struct Case
    {
        int width, height, targetWidth, targetHeight;
    };
    // Down and up, across several column blocks, and picture rows shared between output rows.
    const Case cases[] = {{1300, 37, 256, 16}, {7, 5, 16, 16},        {600, 700, 256, 256}, {2000, 3, 16, 16},
                          {3, 2000, 16, 256},  {513, 1025, 256, 256}, {255, 255, 256, 256}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + "x" + juce::String(c.height));
        const auto source = makeNoise(c.width, c.height);
        const auto scaled = rescaleByAreaAverage(source, c.targetWidth, c.targetHeight);
        const auto expected = referenceAreaAverage(source, c.targetWidth, c.targetHeight);
        const juce::Image::BitmapData a(scaled, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b(expected, juce::Image::BitmapData::readOnly);
        int differing = 0;
        for (int y = 0; y < c.targetHeight; ++y)
            differing +=
                std::memcmp(a.getLinePointer(y), b.getLinePointer(y), (size_t)c.targetWidth * 4) != 0;
        EXPECT_EQ(differing, 0);
    }
}

TEST(AreaRescale, ConvertsOtherPixelFormats)
{
    const auto rgb = makeFlatPicture(40, 30, juce::Colour(0xff336699), juce::Image::RGB);
    const auto scaled = rescaleByAreaAverage(rgb, 16, 16);
    EXPECT_EQ(scaled.getFormat(), juce::Image::ARGB);
    expectEveryPixel(scaled, 0xff336699);
}

TEST(AreaRescale, StopsWhenAskedToExit)
{
    const ExitRequested thread;
    EXPECT_FALSE(
        rescaleByAreaAverage(makeFlatPicture(300, 300, juce::Colours::grey), 256, 256, ExitCheck(thread))
            .isValid());
}

TEST(LuminanceGrid, OnePixelFillsTheWholeGrid)
{
    const auto grid = makeLuminanceGrid(makeFlatPicture(1, 1, juce::Colour(0xff4080c0)), {});
    ASSERT_EQ(grid.size(), 65536u);
    for (const float value : grid)
        ASSERT_EQ(value, grid[0]);
    EXPECT_EQ(grid[0], luminance(PixelRgb{0x40, 0x80, 0xc0}));
}

TEST(LuminanceGrid, ClampedAccessRepeatsTheBorder)
{
    const auto grid = makeLuminanceGrid(makeStepEdge(256, 256), {});
    EXPECT_EQ(gridAt(grid, -5, 10), 0.0f);
    EXPECT_EQ(gridAt(grid, 300, -1), 1.0f);
    EXPECT_EQ(gridAt(grid, 128, 300), 1.0f);
}

TEST(LuminanceGrid, EmptyWhenAskedToExit)
{
    const ExitRequested thread;
    EXPECT_TRUE(makeLuminanceGrid(makeFlatPicture(256, 256, juce::Colours::grey), ExitCheck(thread)).empty());
}

} // namespace
} // namespace quellora
