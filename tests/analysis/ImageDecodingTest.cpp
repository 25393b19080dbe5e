#include "analysis/ImageDecoding.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace quellora;

namespace
{

juce::MemoryBlock encode(juce::ImageFileFormat& format, const juce::Image& picture)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream(picture, out);
    return out.getMemoryBlock();
}

juce::Image twoColourPicture(int width, int height)
{
    juce::Image picture(juce::Image::ARGB, width, height, true);
    picture.clear({0, 0, width, height / 2}, juce::Colours::red);
    picture.clear({0, height / 2, width, height - height / 2}, juce::Colours::blue);
    return picture;
}

void putLittleEndian(juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte((char)((value >> (8 * i)) & 0xff));
}

// An uncompressed 24-bit BMP, written by hand: rows bottom-up, padded to four bytes.
juce::MemoryBlock bmpOf(const juce::Image& picture, int claimedWidth = 0, int claimedHeight = 0)
{
    const int w = picture.getWidth(), h = picture.getHeight();
    const int rowBytes = (w * 3 + 3) & ~3;
    juce::MemoryOutputStream out;
    out.write("BM", 2);
    putLittleEndian(out, (juce::uint32)(54 + rowBytes * h), 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, 54, 4);
    putLittleEndian(out, 40, 4);
    putLittleEndian(out, (juce::uint32)(claimedWidth > 0 ? claimedWidth : w), 4);
    putLittleEndian(out, (juce::uint32)(claimedHeight > 0 ? claimedHeight : h), 4);
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, 24, 2);
    for (int i = 0; i < 6; ++i)
        putLittleEndian(out, 0, 4);
    for (int y = h - 1; y >= 0; --y)
    {
        for (int x = 0; x < w; ++x)
        {
            const auto c = picture.getPixelAt(x, y);
            out.writeByte((char)c.getBlue());
            out.writeByte((char)c.getGreen());
            out.writeByte((char)c.getRed());
        }
        for (int pad = w * 3; pad < rowBytes; ++pad)
            out.writeByte(0);
    }
    return out.getMemoryBlock();
}

// A PNG whose header claims a giant picture, followed by a scrap of data.
juce::MemoryBlock pngBomb(juce::uint32 side)
{
    juce::MemoryOutputStream chunk;
    chunk.write("IHDR", 4);
    chunk.writeIntBigEndian((int)side);
    chunk.writeIntBigEndian((int)side);
    const char rest[] = {8, 6, 0, 0, 0};
    chunk.write(rest, 5);
    const auto crc =
        (juce::uint32)crc32(0, static_cast<const Bytef*>(chunk.getData()), (uInt)chunk.getDataSize());

    juce::MemoryOutputStream out;
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.write(signature, 8);
    out.writeIntBigEndian(13);
    out.write(chunk.getData(), chunk.getDataSize());
    out.writeIntBigEndian((int)crc);
    for (int i = 0; i < 64; ++i)
        out.writeByte((char)0x5a);
    return out.getMemoryBlock();
}

juce::MemoryBlock gifHeaderClaiming(int width, int height)
{
    juce::MemoryOutputStream out;
    out.write("GIF89a", 6);
    putLittleEndian(out, (juce::uint32)width, 2);
    putLittleEndian(out, (juce::uint32)height, 2);
    const char rest[] = {0, 0, 0, ';'};
    out.write(rest, 4);
    return out.getMemoryBlock();
}

juce::Image decode(const juce::MemoryBlock& block)
{
    return decodeImageData(block.getData(), block.getSize());
}

} // namespace

TEST(ImageDecoding, EveryOfferedKindDecodesWithItsPixels)
{
    const auto picture = twoColourPicture(6, 4);
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality(1.0f);

    struct Case
    {
        const char* kind;
        juce::MemoryBlock bytes;
        int tolerance;
    };
    const Case cases[] = {
        {"png", encode(png, picture), 0},
        {"jpeg", encode(jpeg, picture), 40},
        {"bmp", bmpOf(picture), 0},
    };
    for (const auto& c : cases)
    {
        const auto decoded = decode(c.bytes);
        ASSERT_TRUE(decoded.isValid()) << c.kind;
        EXPECT_EQ(decoded.getWidth(), 6) << c.kind;
        EXPECT_EQ(decoded.getHeight(), 4) << c.kind;
        const auto top = decoded.getPixelAt(2, 0);
        const auto bottom = decoded.getPixelAt(2, 3);
        EXPECT_NEAR(top.getRed(), 255, c.tolerance) << c.kind;
        EXPECT_NEAR(top.getBlue(), 0, c.tolerance) << c.kind;
        EXPECT_NEAR(bottom.getBlue(), 255, c.tolerance) << c.kind;
        EXPECT_NEAR(bottom.getRed(), 0, c.tolerance) << c.kind;
    }
}

TEST(ImageDecoding, SmallestGifDecodes)
{
    // A 1 x 1 GIF with a two-colour palette, its single pixel white.
    const unsigned char gif[] = {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0,    0, 0, 255, 255,
                                 255, 0x2c, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x4c, 1, 0, ';'};
    const auto decoded = decodeImageData(gif, sizeof(gif));
    ASSERT_TRUE(decoded.isValid());
    EXPECT_EQ(decoded.getWidth(), 1);
    EXPECT_EQ(decoded.getPixelAt(0, 0).getRed(), 255);
}

TEST(ImageDecoding, BrokenAndHostileFilesGiveNoPicture)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    const auto picture = twoColourPicture(64, 48);
    auto truncatedPng = encode(png, picture);
    truncatedPng.setSize(truncatedPng.getSize() / 3);
    auto shortJpeg = encode(jpeg, picture);
    shortJpeg.setSize(40);
    auto truncatedJpeg = encode(jpeg, picture);
    truncatedJpeg.setSize(truncatedJpeg.getSize() * 2 / 3);
    auto truncatedBmp = bmpOf(picture);
    truncatedBmp.setSize(60);
    const juce::String text("this is a text file, not a picture");

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        {"empty", juce::MemoryBlock()},
        {"text", juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8())},
        {"truncated png", truncatedPng},
        {"jpeg cut in its header", shortJpeg},
        {"jpeg cut in its scan", truncatedJpeg},
        {"truncated bmp", truncatedBmp},
        {"png bomb 60000 a side", pngBomb(60000)},
        {"png bomb 2^31 a side", pngBomb(0x7fffffff)},
        {"gif bomb", gifHeaderClaiming(65535, 65535)},
        {"bmp bomb", bmpOf(twoColourPicture(2, 2), 50000, 50000)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(decode(c.bytes).isValid()) << c.what;
}

TEST(ImageDecoding, ExtremeAspectRatiosDecode)
{
    juce::PNGImageFormat png;
    for (auto [w, h] : {std::pair{1, 10000}, std::pair{10000, 1}, std::pair{1, 1}})
    {
        juce::Image picture(juce::Image::RGB, w, h, true);
        picture.clear(picture.getBounds(), juce::Colours::orange);
        const auto decoded = decode(encode(png, picture));
        ASSERT_TRUE(decoded.isValid());
        EXPECT_EQ(decoded.getWidth(), w);
        EXPECT_EQ(decoded.getHeight(), h);
    }
}
