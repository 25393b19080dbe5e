/*
 * Checks that decodeImageData and decodeImageFile turn PNG, JPEG, BMP and GIF bytes into the right
 * pixels, and that damaged or oversized input is refused with a reason. The helpers build files in
 * memory, by hand where a header must lie or be unusual and through JUCE, libjpeg or libpng
 * elsewhere. Results are compared with pixels known in advance or with a second, simpler reader of
 * the same bytes. Picture validity is asserted before pixels are read, because the comparisons
 * mean nothing for a null image.
 */
#include "analysis/ImageDecoding.h"
#include "support/JpegBytes.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <vector>

using namespace quellora;

namespace
{

// The format is the caller's object, so settings such as the JPEG quality have to be made on it
// before this call.
juce::MemoryBlock encode(juce::ImageFileFormat& format, const juce::Image& picture)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream(picture, out);
    return out.getMemoryBlock();
}

// Red above blue makes a flip of the rows, or a swap of the red and blue channels, visible. Blue
// takes the rows that remain after the halving, so an odd height is fully covered: height 5 gives
// 2 red rows and 3 blue ones.
juce::Image twoColourPicture(int width, int height)
{
    juce::Image picture(juce::Image::ARGB, width, height, true);
    picture.clear({0, 0, width, height / 2}, juce::Colours::red);
    picture.clear({0, height / 2, width, height - height / 2}, juce::Colours::blue);
    return picture;
}

// Byte i holds bits 8 * i and up, lowest byte first, and bits beyond the requested count are
// dropped. The value 54 in four bytes becomes 36 00 00 00 in hexadecimal.
void putLittleEndian(juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte((char)((value >> (8 * i)) & 0xff));
}

// An uncompressed 24-bit BMP, written by hand: rows bottom-up, padded to four bytes.
juce::MemoryBlock bmpOf(const juce::Image& picture, int claimedWidth = 0, int claimedHeight = 0)
{
    const int w = picture.getWidth(), h = picture.getHeight();
    // Rounds up to a multiple of four: 6 pixels need 18 bytes and take 20, and 2 pixels need 6 and
    // take 8.
    const int rowBytes = (w * 3 + 3) & ~3;
    juce::MemoryOutputStream out;
    out.write("BM", 2);
    // The file size follows the rows really written, even when the header claims other dimensions.
    putLittleEndian(out, (juce::uint32)(54 + rowBytes * h), 4);
    putLittleEndian(out, 0, 4);
    // Pixels start after the 14-byte file header and the 40-byte info header.
    putLittleEndian(out, 54, 4);
    putLittleEndian(out, 40, 4);
    // A claim replaces just the size field, and 0 stands for the true size. This lets a file of a
    // few bytes announce a huge picture.
    putLittleEndian(out, (juce::uint32)(claimedWidth > 0 ? claimedWidth : w), 4);
    putLittleEndian(out, (juce::uint32)(claimedHeight > 0 ? claimedHeight : h), 4);
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, 24, 2);
    // The first of these six fields is the compression, where 0 means plain pixels; the others are
    // the data size, the two resolutions and the two palette counts, which a plain 24-bit file may
    // leave at 0.
    for (int i = 0; i < 6; ++i)
        putLittleEndian(out, 0, 4);
    // A positive height in the header means that the bottom row comes first.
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
    // The chunk is built apart from the file because its checksum covers the type and the data but
    // not the length field before them.
    juce::MemoryOutputStream chunk;
    chunk.write("IHDR", 4);
    chunk.writeIntBigEndian((int)side);
    chunk.writeIntBigEndian((int)side);
    // Eight bits per sample, colour type 6 (RGBA), then the standard compression and filter
    // methods and no interlacing.
    const char rest[] = {8, 6, 0, 0, 0};
    chunk.write(rest, 5);
    // The checksum is correct, so the header itself is sound and the claimed size is what the
    // decoder has to judge.
    const auto crc =
        (juce::uint32)crc32(0, static_cast<const Bytef*>(chunk.getData()), (uInt)chunk.getDataSize());

    juce::MemoryOutputStream out;
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.write(signature, 8);
    // The length counts the data alone: two sides of 4 bytes and 5 more bytes make 13, without the
    // 4 bytes of the type.
    out.writeIntBigEndian(13);
    out.write(chunk.getData(), chunk.getDataSize());
    out.writeIntBigEndian((int)crc);
    for (int i = 0; i < 64; ++i)
        out.writeByte((char)0x5a);
    return out.getMemoryBlock();
}

// Gives a complete GIF of 13 bytes with no image in it: signature, size, three zero bytes that
// also announce no global palette, and the end mark. Each side has two bytes, so 65535 is the
// largest claim.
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
    // Even at the best quality the 6 x 4 picture shares one 8 x 8 block, so red and blue bleed
    // into each other. That is why JPEG gets a tolerance of 40 and the lossless kinds get 0.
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
        // Rows 0 and 3 are the outermost ones, which keeps them away from the colour edge and
        // shows whether a bottom-up BMP was turned the right way.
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
    // libjpeg by itself only warns when a scan ends early and fills in the remainder, so this case
    // requires the decoder to treat such a file as broken.
    truncatedJpeg.setSize(truncatedJpeg.getSize() * 2 / 3);
    auto truncatedBmp = bmpOf(picture);
    // Leaves the 54 header bytes and 6 more, which is two pixels of the first stored row.
    truncatedBmp.setSize(60);
    const juce::String text("this is a text file, not a picture");

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    // The oversized cases pair a huge claim with very little data. The BMP is 70 bytes long, 54 of
    // header and two rows of 8, yet claims 2.5 billion pixels.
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
    // A long side alone must not count as too large: these pictures have 10000 pixels at most.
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

namespace
{

// Three columns of distinct colours in two rows, as a BMP of the given header size and row
// order; the 52-byte header is the 40-byte one with colour masks after it.
const juce::Colour bmpColours[2][3] = {{juce::Colours::red, juce::Colours::lime, juce::Colours::blue},
                                       {juce::Colours::yellow, juce::Colours::cyan, juce::Colours::magenta}};

// Writes the same six pixels whatever the header, so the callers can expect one picture from all
// the variants. A size of 12 selects the short OS/2 layout, which has no sign for the row order;
// the callers pair it with bottom-up rows.
juce::MemoryBlock threeByTwoBmp(int headerBytes, bool topDown)
{
    const int rowBytes = 12; // 3 * 3 bytes, padded to 4
    // The pixel offset moves with the header: 26 for 12 bytes, 54 for 40 and 138 for 124.
    const int offset = 14 + headerBytes;
    juce::MemoryOutputStream out;
    out.write("BM", 2);
    putLittleEndian(out, (juce::uint32)(offset + rowBytes * 2), 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, (juce::uint32)offset, 4);
    putLittleEndian(out, (juce::uint32)headerBytes, 4);
    if (headerBytes == 12)
    {
        // The OS/2 header stores its width and height in two bytes each, so these fields and the
        // header size fill exactly 12 bytes.
        putLittleEndian(out, 3, 2);
        putLittleEndian(out, 2, 2);
        putLittleEndian(out, 1, 2);
        putLittleEndian(out, 24, 2);
    }
    else
    {
        putLittleEndian(out, 3, 4);
        // A negative height marks rows stored from the top. As an unsigned value -2 is 0xfffffffe,
        // which keeps its bits when written byte by byte.
        putLittleEndian(out, topDown ? (juce::uint32)-2 : 2u, 4);
        putLittleEndian(out, 1, 2);
        putLittleEndian(out, 24, 2);
        // Sixteen header bytes are written by now, so zeros fill the remainder: 6 fields for a
        // 40-byte header, 9 for 52 and 27 for 124. The compression is among them, and its 0 means
        // that the colour masks are not in use.
        for (int i = 16; i < headerBytes; i += 4)
            putLittleEndian(out, 0, 4);
    }
    for (int r = 0; r < 2; ++r)
    {
        // Stored row 0 is picture row 1 in a bottom-up file and picture row 0 in a top-down one.
        const int y = topDown ? r : 1 - r;
        for (const auto& c : bmpColours[y])
        {
            out.writeByte((char)c.getBlue());
            out.writeByte((char)c.getGreen());
            out.writeByte((char)c.getRed());
        }
        for (int pad = 9; pad < rowBytes; ++pad)
            out.writeByte(0);
    }
    return out.getMemoryBlock();
}

// A run-length encoded BMP with a four-colour palette, the rows given as raw RLE bytes.
juce::MemoryBlock rleBmp(int bitsPerPixel, int width, int height, std::initializer_list<int> rle)
{
    const juce::Colour palette[] = {juce::Colours::black, juce::Colours::red, juce::Colours::lime,
                                    juce::Colours::blue};
    // File header, info header and four palette entries of 4 bytes put the encoded rows at byte
    // 70.
    const int offset = 14 + 40 + 4 * 4;
    juce::MemoryOutputStream out;
    out.write("BM", 2);
    putLittleEndian(out, (juce::uint32)(offset + (int)rle.size()), 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, (juce::uint32)offset, 4);
    putLittleEndian(out, 40, 4);
    putLittleEndian(out, (juce::uint32)width, 4);
    putLittleEndian(out, (juce::uint32)height, 4);
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, (juce::uint32)bitsPerPixel, 2);
    // Compression 1 is the run-length code for 8 bits per pixel and 2 the one for 4 bits.
    putLittleEndian(out, bitsPerPixel == 8 ? 1u : 2u, 4);
    putLittleEndian(out, (juce::uint32)rle.size(), 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, 0, 4);
    // The palette count must be given, because 0 would stand for a full palette of 256 or 16
    // entries and the encoded rows would be taken for colours.
    putLittleEndian(out, 4, 4);
    putLittleEndian(out, 0, 4);
    for (const auto& c : palette)
    {
        out.writeByte((char)c.getBlue());
        out.writeByte((char)c.getGreen());
        out.writeByte((char)c.getRed());
        out.writeByte(0);
    }
    for (int b : rle)
        out.writeByte((char)b);
    return out.getMemoryBlock();
}

// Expects a refusal and returns its reason. If a picture comes back after all, the test is marked
// as failed but carries on with whatever the reason holds.
juce::String reasonFor(const juce::MemoryBlock& block)
{
    juce::String whyNot;
    EXPECT_FALSE(decodeImageData(block.getData(), block.getSize(), whyNot).isValid());
    return whyNot;
}

} // namespace

TEST(ImageDecoding, BmpRowOrderAndHeaderKindsGiveTheSamePicture)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    // The six colours differ from one another, so a swapped row, a shifted column or exchanged
    // channels cannot go unnoticed in any variant.
    const Case cases[] = {
        {"bottom-up, 40-byte header", threeByTwoBmp(40, false)},
        {"top-down, 40-byte header", threeByTwoBmp(40, true)},
        {"top-down, 124-byte header", threeByTwoBmp(124, true)},
        {"bottom-up, 52-byte header", threeByTwoBmp(52, false)},
        {"top-down, 52-byte header", threeByTwoBmp(52, true)},
        {"bottom-up, OS/2 header", threeByTwoBmp(12, false)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::String whyNot;
        const auto decoded = decodeImageData(c.bytes.getData(), c.bytes.getSize(), whyNot);
        ASSERT_TRUE(decoded.isValid()) << whyNot;
        ASSERT_EQ(decoded.getWidth(), 3);
        ASSERT_EQ(decoded.getHeight(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(decoded.getPixelAt(x, y).getARGB(), bmpColours[y][x].getARGB()) << x << "," << y;
    }
}

TEST(ImageDecoding, RunLengthEncodedBmpDecodes)
{
    // Bottom row: a run of two reds, then three literal pixels (lime, blue, lime) and the
    // end of the line; top row: a delta skips four pixels, which stay black, to one blue.
    const auto rle8 = rleBmp(8, 5, 2, {2, 1, 0, 3, 2, 3, 2, 0, 0, 0, 0, 2, 4, 0, 1, 3, 0, 1});
    // The same picture in four bits: a run alternates its two nibbles.
    const auto rle4 = rleBmp(4, 5, 2, {2, 0x11, 0, 3, 0x23, 0x20, 0, 0, 0, 2, 4, 0, 1, 0x30, 0, 1});
    // Listed top row first, although the file stores the bottom row first. The literal run of
    // three takes a fill byte in the 8-bit file to reach an even count; in the 4-bit file it takes
    // two bytes, with the last nibble unused. The skipped pixels show palette entry 0, opaque
    // black.
    const juce::uint32 expected[2][5] = {
        {0xff000000, 0xff000000, 0xff000000, 0xff000000, 0xff0000ff},
        {0xffff0000, 0xffff0000, 0xff00ff00, 0xff0000ff, 0xff00ff00},
    };
    for (const auto* bytes : {&rle8, &rle4})
    {
        juce::String whyNot;
        const auto decoded = decodeImageData(bytes->getData(), bytes->getSize(), whyNot);
        ASSERT_TRUE(decoded.isValid()) << whyNot;
        ASSERT_EQ(decoded.getWidth(), 5);
        ASSERT_EQ(decoded.getHeight(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(decoded.getPixelAt(x, y).getARGB(), expected[y][x]) << x << "," << y;
    }
}

TEST(ImageDecoding, DamagedRunLengthEncodedBmpIsRefusedWithItsReason)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* reason;
    };
    // The pictures are 4 x 2. A run of 5, a literal run of 6 and a jump of 9 to the right leave
    // the row, and two line ends step past both rows before one more pixel follows. The last two
    // cases end too soon: one lacks the end mark 0 1, the other has one of the two bytes that four
    // nibbles need.
    const Case cases[] = {
        {"run longer than its row", rleBmp(8, 4, 2, {5, 1, 0, 1}), "past the end of its row"},
        {"literal run longer than its row", rleBmp(8, 4, 2, {0, 6, 1, 1, 1, 1, 1, 1, 0, 1}),
         "past the end of its row"},
        {"delta jumping out of the picture", rleBmp(8, 4, 2, {0, 2, 9, 0, 0, 1}), "past the end"},
        {"rows beyond the top", rleBmp(8, 4, 2, {0, 0, 0, 0, 1, 1, 0, 1}), "past the end"},
        {"cut before its end mark", rleBmp(8, 4, 2, {4, 1, 0, 0}), "truncated BMP"},
        {"cut inside a literal run", rleBmp(4, 4, 2, {0, 4, 0x12}), "truncated BMP"},
    };
    // The reason is matched as a fragment, so the wording around it may change without breaking
    // the test.
    for (const auto& c : cases)
        EXPECT_TRUE(reasonFor(c.bytes).contains(c.reason)) << c.what << ": " << reasonFor(c.bytes);
}

namespace
{

// A JPEG written by libjpeg in CMYK or YCCK: two halves, red above and blue below, in
// Adobe's inverted CMYK as libjpeg writes it with the Adobe marker.
juce::MemoryBlock cmykJpeg(J_COLOR_SPACE stored)
{
    return quellora::testing::encodeJpeg(
        16, 16, 4, JCS_CMYK,
        [&](jpeg_compress_struct& info)
        {
            // The input stays CMYK, and this call decides whether libjpeg stores it as it is or
            // converts it to YCCK. It also turns on the Adobe marker for both.
            jpeg_set_colorspace(&info, stored);
            jpeg_set_quality(&info, 100, TRUE);
        },
        [](int y, JSAMPLE* row)
        {
            // The change of colour at row 8 lies on the border of the 8 x 8 blocks of components
            // stored at full size.
            const bool red = y < 8;
            for (int x = 0; x < 16; ++x)
            {
                // ink: red is magenta + yellow, blue is cyan + magenta; stored as 255 - ink
                const unsigned char ink[4] = {(unsigned char)(red ? 0 : 255), 255,
                                              (unsigned char)(red ? 255 : 0), 0};
                for (int i = 0; i < 4; ++i)
                    row[x * 4 + i] = (unsigned char)(255 - ink[i]);
            }
        });
}

} // namespace

TEST(ImageDecoding, CmykAndYcckJpegsDecodeToTheirColours)
{
    for (const auto stored : {JCS_CMYK, JCS_YCCK})
    {
        SCOPED_TRACE(stored == JCS_CMYK ? "CMYK" : "YCCK");
        const auto bytes = cmykJpeg(stored);
        juce::String whyNot;
        const auto decoded = decodeImageData(bytes.getData(), bytes.getSize(), whyNot);
        ASSERT_TRUE(decoded.isValid()) << whyNot;
        EXPECT_EQ(decoded.getWidth(), 16);
        // Both samples lie several rows away from the edge at row 8, so a tolerance of 6 is enough
        // for the rounding of quality 100.
        const auto top = decoded.getPixelAt(8, 2), bottom = decoded.getPixelAt(8, 13);
        EXPECT_NEAR(top.getRed(), 255, 6);
        EXPECT_NEAR(top.getGreen(), 0, 6);
        EXPECT_NEAR(top.getBlue(), 0, 6);
        EXPECT_NEAR(bottom.getRed(), 0, 6);
        EXPECT_NEAR(bottom.getGreen(), 0, 6);
        EXPECT_NEAR(bottom.getBlue(), 255, 6);
    }
}

namespace
{

// One combination for the PNG matrix below. With a palette, transparentColour gives the entries
// their own alpha; with grey or RGB it makes one colour transparent. Types that have an alpha
// channel must leave it false.
struct PngKind
{
    int colourType, bitDepth;
    bool interlaced, transparentColour;
    double gamma; // 0: no gAMA chunk
};

// A small PNG of the given kind written by libpng, its samples a pattern over the whole
// range of the depth.
juce::MemoryBlock pngOfKind(const PngKind& kind, int width, int height)
{
    auto* png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct(png);
    juce::MemoryOutputStream out;
    // A C callback cannot capture, so the stream travels through libpng's io pointer and has to
    // outlive the writing.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n)
        { static_cast<juce::MemoryOutputStream*>(png_get_io_ptr(p))->write(data, n); },
        nullptr);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, kind.bitDepth, kind.colourType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Gives 1, 3, 15, 255 and 65535 for depths 1, 2, 4, 8 and 16.
    const int maxSample = (1 << kind.bitDepth) - 1;
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE)
    {
        std::vector<png_color> palette((size_t)maxSample + 1);
        std::vector<png_byte> alpha(palette.size());
        for (size_t i = 0; i < palette.size(); ++i)
        {
            // The casts wrap at 256, which spreads the entries: entry 7 gets red 259 - 256 = 3,
            // green 178 and blue 630 - 512 = 118.
            palette[i] = {(png_byte)(i * 37), (png_byte)(255 - i * 11), (png_byte)(i * 90)};
            alpha[i] = (png_byte)(i * 53);
        }
        png_set_PLTE(png, info, palette.data(), (int)palette.size());
        if (kind.transparentColour)
            png_set_tRNS(png, info, alpha.data(), (int)alpha.size(), nullptr);
    }
    else if (kind.transparentColour)
    {
        png_color_16 colour{};
        // One structure serves both grey and RGB because it holds the same value in all its
        // fields. A third of the range is 85 at 8 bits, 1 at 2 bits and 0 at 1 bit.
        colour.gray = colour.red = colour.green = colour.blue = (png_uint_16)(maxSample / 3);
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    if (kind.gamma > 0)
        png_set_gAMA(png, info, kind.gamma);
    png_write_info(png, info);
    // The rows below hold one sample per byte even for small depths, and libpng packs them into
    // bits. Without this it would read the bytes as already packed.
    if (kind.bitDepth < 8)
        png_set_packing(png);

    const int channels = png_get_channels(png, info);
    const int bytesPerSample = kind.bitDepth == 16 ? 2 : 1;
    std::vector<png_byte> row((size_t)(width * channels * bytesPerSample));
    std::vector<std::vector<png_byte>> rows;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width * channels; ++x)
        {
            // The unsigned product wraps at 2^32, so the sample is never negative, and the modulo
            // keeps it within the depth. At 8 bits x = 1, y = 0 gives 83. The value depends on the
            // position alone, so files that differ just in interlacing hold the same pixels.
            const int sample = ((x * 7 + y * 13) * 2654435761u >> 8) % (maxSample + 1);
            if (bytesPerSample == 2)
            {
                // PNG stores 16-bit samples with the high byte first.
                row[(size_t)x * 2] = (png_byte)(sample >> 8);
                row[(size_t)x * 2 + 1] = (png_byte)sample;
            }
            else
                row[(size_t)x] = (png_byte)sample;
        }
        rows.push_back(row);
    }
    // libpng takes all rows at once here, because an interlaced file is written in seven passes
    // over the whole picture.
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out.getMemoryBlock();
}

// libpng's simplified reader, which decoded PNGs before, as an ARGB image.
juce::Image simplifiedReaderPicture(const juce::MemoryBlock& bytes)
{
    png_image reference{};
    reference.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&reference, bytes.getData(), bytes.getSize()))
        return {};
    // Makes 16-bit files without gamma information count as sRGB and not as linear. It has to be
    // set between the begin and finish calls.
    reference.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    // Eight-bit RGBA brings palettes, grey, 16-bit samples and transparent colours to one form, so
    // one comparison serves them all.
    reference.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(reference));
    if (!png_image_finish_read(&reference, nullptr, rgba.data(), 0, nullptr))
        return {};
    juce::Image picture(juce::Image::ARGB, (int)reference.width, (int)reference.height, false);
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto* p = rgba.data() + ((size_t)y * reference.width + (size_t)x) * 4;
            // An ARGB image keeps premultiplied colours, so faint pixels lose precision here. The
            // decoder has to round in the same way to match exactly.
            picture.setPixelAt(x, y, juce::Colour(p[0], p[1], p[2], p[3]));
        }
    return picture;
}

// Returns -1 for pictures of different size, which can never pass as the expected 0. Two null
// images would count as equal, so the callers first assert that their pictures are valid.
int differingPixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt(x, y) != b.getPixelAt(x, y);
    return differing;
}

} // namespace

// Pixels come out exactly as libpng's simplified reader gave them, for every colour type,
// depth, interlacing, transparency and gamma. The one exception: that reader gets 16-bit
// interlaced files wrong, and those now match their non-interlaced twins.
TEST(ImageDecoding, PngPixelsMatchLibpngsSimplifiedReader)
{
    std::vector<PngKind> kinds;
    // These are the depths that PNG allows for each colour type. With two interlacings, four
    // gammas and the transparent variants they make 208 kinds.
    const std::pair<int, std::vector<int>> depths[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
        {PNG_COLOR_TYPE_RGB, {8, 16}},           {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
    };
    for (const auto& [type, bits] : depths)
        for (int depth : bits)
            for (bool interlaced : {false, true})
                for (double gamma : {0.0, 1.0 / 2.2, 1.0, 1.0 / 1.8})
                {
                    kinds.push_back({type, depth, interlaced, false, gamma});
                    // PNG forbids a tRNS chunk for types with an alpha channel, so the transparent
                    // variant is added just for grey, RGB and palette.
                    if ((type & PNG_COLOR_MASK_ALPHA) == 0)
                        kinds.push_back({type, depth, interlaced, true, gamma});
                }

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(juce::String::formatted("type %d, %d bits, interlaced %d, tRNS %d, gamma %.3f",
                                             kind.colourType, kind.bitDepth, (int)kind.interlaced,
                                             (int)kind.transparentColour, kind.gamma)
                         .toStdString());
        // A width of 13 ends packed rows inside a byte: at 1 bit a row takes 13 of 16 bits. The
        // size is also large enough for all seven interlacing passes to hold pixels.
        const auto bytes = pngOfKind(kind, 13, 7);
        auto twin = kind;
        // The twin keeps its interlacing at depths up to 8 and loses it at 16, so the reference
        // reads a form it handles correctly.
        twin.interlaced = kind.interlaced && kind.bitDepth != 16;
        const auto expected = simplifiedReaderPicture(pngOfKind(twin, 13, 7));
        ASSERT_TRUE(expected.isValid());

        juce::String whyNot;
        const auto decoded = decodeImageData(bytes.getData(), bytes.getSize(), whyNot);
        ASSERT_TRUE(decoded.isValid()) << whyNot;
        EXPECT_EQ(differingPixels(decoded, expected), 0);
    }
}

TEST(ImageDecoding, RefusalsSayWhy)
{
    const juce::String text("this is a text file, not a picture");
    juce::PNGImageFormat png;
    auto truncatedPng = encode(png, twoColourPicture(64, 48));
    truncatedPng.setSize(truncatedPng.getSize() / 3);
    auto cutGif = gifHeaderClaiming(4, 4);
    // Drops the end mark from the 13 bytes. The whole header is refused for having no picture, the
    // shortened one for being cut off, and the table below tells the two apart.
    cutGif.setSize(12);

    struct Case
    {
        juce::MemoryBlock bytes;
        const char* reason;
    };
    // The too-large reasons must quote the size claimed in the header, which shows that the
    // refusal came from the claim and not from the missing data.
    const Case cases[] = {
        {juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()), "not a PNG, JPEG, BMP or GIF"},
        {juce::MemoryBlock(), "empty"},
        {truncatedPng, "truncated PNG"},
        {pngBomb(20000), "picture too large: 20000 x 20000 pixels"},
        {bmpOf(twoColourPicture(2, 2), 50000, 50000), "picture too large: 50000 x 50000 pixels"},
        {cutGif, "truncated GIF"},
        {gifHeaderClaiming(4, 4), "GIF holds no picture"},
    };
    for (const auto& c : cases)
    {
        const auto reason = reasonFor(c.bytes);
        EXPECT_TRUE(reason.contains(c.reason)) << reason << " / " << c.reason;
    }

    juce::String whyNot;
    EXPECT_FALSE(decodeImageFile(juce::File::getSpecialLocation(juce::File::tempDirectory)
                                     .getChildFile("no-such-picture-here.png"),
                                 whyNot)
                     .isValid());
    EXPECT_TRUE(whyNot.isNotEmpty());
    const auto good = bmpOf(twoColourPicture(2, 2));
    // The string still holds the reason for the missing file, so a successful decode has to clear
    // it.
    EXPECT_TRUE(decodeImageData(good.getData(), good.getSize(), whyNot).isValid());
    EXPECT_TRUE(whyNot.isEmpty());
}

namespace
{

// The straightforward JPEG path, kept as the reference for the decoder that writes rows into
// the image: libjpeg's RGB or CMYK samples, each pixel set through JUCE on its own.
juce::Image referenceJpegPicture(const juce::MemoryBlock& bytes)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // libjpeg's standard handler ends the process on a fatal error. The caller therefore uses this
    // reader after the decoder under test has accepted the same bytes.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    // The source reads straight from the block, which has to stay alive until decompression is
    // finished.
    jpeg_mem_src(&info, static_cast<const unsigned char*>(bytes.getData()), (unsigned long)bytes.getSize());
    jpeg_read_header(&info, TRUE);
    // libjpeg can turn YCCK into CMYK but not CMYK into RGB, so four-component files are read as
    // CMYK and converted below.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const bool inverted = info.saw_Adobe_marker != 0;
    const int width = (int)info.output_width, components = info.output_components;
    juce::Image picture(juce::Image::RGB, width, (int)info.output_height, false);
    std::vector<JSAMPLE> samples((size_t)(width * components));
    while (info.output_scanline < info.output_height)
    {
        // The row number is taken before the read, because jpeg_read_scanlines advances
        // output_scanline.
        const int y = (int)info.output_scanline;
        JSAMPROW row = samples.data();
        jpeg_read_scanlines(&info, &row, 1);
        for (int x = 0; x < width; ++x)
        {
            const auto* p = samples.data() + x * components;
            if (!cmyk)
            {
                picture.setPixelAt(x, y, juce::Colour(p[0], p[1], p[2]));
                continue;
            }
            const auto ink = [&](int i) { return inverted ? 255 - p[i] : (int)p[i]; };
            // Multiplies the light left by one ink with the light left by black, and adds 127 to
            // round to the nearest value. With Adobe's inverted samples 128 and 200 this is (25600
            // + 127) / 255, which gives 100.
            const auto channel = [&](int i)
            { return (juce::uint8)(((255 - ink(i)) * (255 - ink(3)) + 127) / 255); };
            picture.setPixelAt(x, y, juce::Colour(channel(0), channel(1), channel(2)));
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return picture;
}

// A JPEG written by libjpeg from a smooth pattern in the given colour space; configure sets
// its sampling and markers.
juce::MemoryBlock patternJpeg(int components, J_COLOR_SPACE colourSpace,
                              const std::function<void(jpeg_compress_struct&)>& configure)
{
    // Neither 61 nor 45 is a multiple of 8, so the last blocks are partly filled, and halved
    // colour components must round up, from 61 to 31 columns.
    return quellora::testing::encodeJpeg(
        61, 45, components, colourSpace, configure,
        [components](int y, JSAMPLE* row)
        {
            // The factors differ by component, so exchanged channels show: x = 10, y = 10 gives 80
            // in component 0 and 120 in component 1. The wrap at 256 adds sharp steps.
            for (int x = 0; x < 61; ++x)
                for (int c = 0; c < components; ++c)
                    row[x * components + c] = (JSAMPLE)((x * (3 + c) + y * (5 - c) + 40 * c) % 256);
        });
}

// An unreadable file leaves the block empty, which the decoder refuses, so the case fails at its
// validity check.
juce::MemoryBlock fileBytes(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes;
}

} // namespace

// Every kind of picture the tests make decodes to exactly the pixels of a straightforward
// reference: JPEG's samples set one pixel at a time, libpng's simplified reader, and for the
// lossless BMP and GIF the picture that was written.
TEST(ImageDecoding, EveryKindOfPictureMatchesItsReferencePixelForPixel)
{
    using quellora::testing::PictureFileKind;
    const quellora::testing::TempFolder folder;
    const auto gradient = quellora::testing::makeColourfulGradient(61, 45);
    const auto fewColours =
        quellora::testing::makeCheckerboard(61, 45, 4, juce::Colour(0xff3070c0), juce::Colour(0xffe0a020));
    // The bytes are read back at once, so a later picture written into the same folder cannot
    // change an earlier case.
    const auto written = [&](const juce::Image& picture, PictureFileKind kind)
    { return fileBytes(quellora::testing::writePictureInto(folder, picture, kind)); };
    const auto sampling = [](int h, int v)
    {
        return [h, v](jpeg_compress_struct& info)
        {
            // Only the first component's factors are set; the others stay at 1 x 1 and are stored
            // relative to it. Factors 2 and 1 thus halve the colour columns but not the rows.
            info.comp_info[0].h_samp_factor = h;
            info.comp_info[0].v_samp_factor = v;
        };
    };
    const auto stored = [](J_COLOR_SPACE space, bool adobeMarker)
    {
        return [space, adobeMarker](jpeg_compress_struct& info)
        {
            jpeg_set_colorspace(&info, space);
            // Must follow jpeg_set_colorspace, which sets the marker flag itself and would undo
            // the choice. Without the marker the samples count as plain ink, not inverted.
            info.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
        };
    };

    // JPEG and PNG are compared with another reading of the same bytes, since writing may already
    // have changed the colours. BMP and GIF are compared with the picture itself.
    enum class Reference
    {
        jpegSamples,
        pngSimplifiedReader,
        writtenPicture
    };
    struct Case
    {
        const char* kind;
        juce::MemoryBlock bytes;
        Reference reference;
        juce::Image picture;
    };
    const Case cases[] = {
        {"JPEG (JUCE's writer)", written(gradient, PictureFileKind::jpeg), Reference::jpegSamples, {}},
        {"progressive JPEG", written(gradient, PictureFileKind::jpegProgressive), Reference::jpegSamples, {}},
        {"grey JPEG", patternJpeg(1, JCS_GRAYSCALE, {}), Reference::jpegSamples, {}},
        {"JPEG 4:4:4", patternJpeg(3, JCS_RGB, sampling(1, 1)), Reference::jpegSamples, {}},
        {"JPEG 4:2:2", patternJpeg(3, JCS_RGB, sampling(2, 1)), Reference::jpegSamples, {}},
        {"JPEG 4:4:0", patternJpeg(3, JCS_RGB, sampling(1, 2)), Reference::jpegSamples, {}},
        {"CMYK JPEG", patternJpeg(4, JCS_CMYK, stored(JCS_CMYK, true)), Reference::jpegSamples, {}},
        {"YCCK JPEG", patternJpeg(4, JCS_CMYK, stored(JCS_YCCK, true)), Reference::jpegSamples, {}},
        {"CMYK JPEG without Adobe marker",
         patternJpeg(4, JCS_CMYK, stored(JCS_CMYK, false)),
         Reference::jpegSamples,
         {}},
        {"PNG RGBA",
         written(quellora::testing::makeAlphaGradient(61, 45), PictureFileKind::png),
         Reference::pngSimplifiedReader,
         {}},
        {"PNG grey", written(gradient, PictureFileKind::pngGrey), Reference::pngSimplifiedReader, {}},
        {"PNG 16-bit", written(gradient, PictureFileKind::png16), Reference::pngSimplifiedReader, {}},
        {"PNG palette",
         written(fewColours, PictureFileKind::pngPaletted),
         Reference::pngSimplifiedReader,
         {}},
        {"BMP", written(gradient, PictureFileKind::bmp), Reference::writtenPicture, gradient},
        {"GIF", written(fewColours, PictureFileKind::gif), Reference::writtenPicture, fewColours},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        juce::String whyNot;
        const auto decoded = decodeImageData(c.bytes.getData(), c.bytes.getSize(), whyNot);
        ASSERT_TRUE(decoded.isValid()) << whyNot;
        const auto expected = c.reference == Reference::jpegSamples ? referenceJpegPicture(c.bytes)
                              : c.reference == Reference::pngSimplifiedReader
                                  ? simplifiedReaderPicture(c.bytes)
                                  : c.picture;
        EXPECT_EQ(differingPixels(decoded, expected), 0);
    }
}

// A decoded picture lives in the decoders' own pixel memory; it copies, converts and draws as
// any software image does.
TEST(ImageDecoding, DecodedPictureCopiesConvertsAndDraws)
{
    juce::PNGImageFormat png;
    const auto source = quellora::testing::makeAlphaGradient(300, 200);
    const auto decoded = decode(encode(png, source));
    ASSERT_TRUE(decoded.isValid());
    // Holds the expected pixels in separate memory, so it can prove later that drawing on the copy
    // left the decoded picture alone.
    const auto unchanged = simplifiedReaderPicture(encode(png, source));

    auto copy = decoded.createCopy();
    EXPECT_NE(copy.getPixelData(), decoded.getPixelData());
    EXPECT_EQ(differingPixels(copy, decoded), 0);
    {
        // The inner scope destroys the graphics context before the pixels are read, so the drawing
        // is complete by then.
        juce::Graphics g(copy);
        g.fillAll(juce::Colours::red);
    }
    EXPECT_EQ(copy.getPixelAt(150, 100), juce::Colours::red);
    EXPECT_EQ(differingPixels(decoded, unchanged), 0);

    const auto rgb = decoded.convertedToFormat(juce::Image::RGB);
    EXPECT_EQ(rgb.getFormat(), juce::Image::RGB);
    EXPECT_EQ(rgb.getWidth(), 300);
}
