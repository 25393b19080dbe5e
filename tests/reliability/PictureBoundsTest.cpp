// Hostile picture files: each is refused, or decoded to the picture it declares, without the
// decoder doing work or taking memory far beyond that picture.
#include "ReliabilityFixtures.h"
#include "analysis/ImageDecoding.h"
#include "support/JpegBytes.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <jpeglib.h>
#include <zlib.h>

#include <vector>

using namespace quellora;
using namespace quellora::testing;

namespace
{

// Writes the low bytes of value, lowest first, and drops the rest: 300 (0x012c) in 2 bytes becomes
// 2c 01.
void putLittleEndian(juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte((char)((value >> (8 * i)) & 0xff));
}

// A PNG chunk is length, type, data and checksum. The length covers the data alone, while the
// checksum covers type and data.
void writeChunk(juce::MemoryOutputStream& out, const char* type, const void* data, size_t size)
{
    out.writeIntBigEndian((int)size);
    auto crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // zlib's crc32 returns its start value when given a null buffer, which would discard the
    // checksum of the type; IEND is written with null data.
    if (size > 0)
        crc = crc32(crc, static_cast<const Bytef*>(data), (uInt)size);
    out.write(type, 4);
    out.write(data, size);
    out.writeIntBigEndian((int)crc);
}

// The rows of a 64 x 64 RGBA picture, each with its filter byte.
constexpr int bombSide = 64;
// A row is a filter byte of 0 (no filter) and 64 * 4 colour bytes, so the picture inflates to 64 *
// 257 = 16448 bytes. The colours follow from x and y, which lets expectBombRows work them out
// again without a stored copy.
std::vector<Bytef> bombRows()
{
    std::vector<Bytef> rows;
    for (int y = 0; y < bombSide; ++y)
    {
        rows.push_back(0);
        for (int x = 0; x < bombSide; ++x)
            for (int c : {x * 4, y * 4, (x ^ y) & 0xff, 255})
                rows.push_back((Bytef)c);
    }
    return rows;
}

// Deflates the rows followed by zeroBytes of zeros as one stream; zeros compress a
// thousandfold, so the stream stays small in memory.
juce::MemoryBlock deflated(const std::vector<Bytef>& rows, juce::uint64 zeroBytes)
{
    z_stream z{};
    deflateInit(&z, 9);
    juce::MemoryOutputStream out;
    std::vector<Bytef> buffer(1 << 16), zeros(1 << 20, 0);
    auto pump = [&](const Bytef* in, size_t n, int flush)
    {
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = (uInt)n;
        // A full output buffer means deflate may hold more output, so it is called again until it
        // leaves room to spare. Stopping earlier would lose compressed bytes.
        do
        {
            z.next_out = buffer.data();
            z.avail_out = (uInt)buffer.size();
            deflate(&z, flush);
            out.write(buffer.data(), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    pump(rows.data(), rows.size(), Z_NO_FLUSH);
    // Feeds the same 1 MB block of zeros again and again, so 256 MB takes 256 passes and is never
    // held in memory at once.
    for (juce::uint64 left = zeroBytes; left > 0;)
    {
        const auto n = (size_t)juce::jmin(left, (juce::uint64)zeros.size());
        pump(zeros.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    // Only Z_FINISH writes out what deflate still holds and ends the stream; it needs no further
    // input.
    pump(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    return out.getMemoryBlock();
}

struct ExtraChunk
{
    // Must have four characters, because writeChunk reads exactly four bytes of it.
    const char* type;
    juce::MemoryBlock data;
};

// Builds the file in the order signature, IHDR, the extra chunks, image data, junk, IEND. The
// extras stand before the image data so that a decoder meets them before it has any row. The junk
// goes into further IDAT chunks after the finished zlib stream, so it adds to the image data
// without adding a pixel.
juce::MemoryBlock bombPng(const juce::MemoryBlock& imageData, const std::vector<ExtraChunk>& before = {},
                          size_t junkImageDataBytes = 0)
{
    juce::MemoryOutputStream out;
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.write(signature, 8);
    juce::MemoryOutputStream ihdr;
    ihdr.writeIntBigEndian(bombSide);
    ihdr.writeIntBigEndian(bombSide);
    // 8 bits per channel, colour type 6 (RGBA), then the standard compression and filter methods
    // and no interlacing. The colour type has to match the four bytes per pixel of bombRows.
    const char rest[] = {8, 6, 0, 0, 0};
    ihdr.write(rest, 5);
    writeChunk(out, "IHDR", ihdr.getData(), ihdr.getDataSize());
    for (const auto& chunk : before)
        writeChunk(out, chunk.type, chunk.data.getData(), chunk.data.getSize());
    writeChunk(out, "IDAT", imageData.getData(), imageData.getSize());
    std::vector<char> junk(1 << 16, 0x33);
    for (size_t left = junkImageDataBytes; left > 0;)
    {
        const auto n = juce::jmin(left, junk.size());
        writeChunk(out, "IDAT", junk.data(), n);
        left -= n;
    }
    writeChunk(out, "IEND", nullptr, 0);
    return out.getMemoryBlock();
}

// A compressed text chunk or colour profile: a keyword, a compression byte, then zlib data
// that inflates to inflatedBytes of zeros.
juce::MemoryBlock compressedAncillary(const char* keyword, juce::uint64 inflatedBytes)
{
    juce::MemoryOutputStream out;
    // The + 1 includes the terminating zero, which marks the end of the keyword in the chunk.
    out.write(keyword, strlen(keyword) + 1);
    out.writeByte(0);
    const auto stream = deflated({}, inflatedBytes);
    out.write(stream.getData(), stream.getSize());
    return out.getMemoryBlock();
}

void expectBombRows(const juce::Image& decoded)
{
    ASSERT_TRUE(decoded.isValid());
    ASSERT_EQ(decoded.getWidth(), bombSide);
    ASSERT_EQ(decoded.getHeight(), bombSide);
    // The steps 9 and 7 both divide 63, so the 8 x 10 sampled points include the last row and the
    // last column, where a picture cut short would show.
    for (int y = 0; y < bombSide; y += 9)
        for (int x = 0; x < bombSide; x += 7)
            EXPECT_EQ(decoded.getPixelAt(x, y).getARGB(),
                      juce::Colour((juce::uint8)(x * 4), (juce::uint8)(y * 4), (juce::uint8)((x ^ y) & 0xff))
                          .getARGB());
}

} // namespace

// The rows come first in each of these, followed by data that inflates to hundreds of
// megabytes: libpng would inflate all of it after the last row, or before the first.
TEST(PictureBounds, PngWithInflatingExtrasDecodesToItsRows)
{
    const auto rows = bombRows();
    struct Case
    {
        const char* what;
        juce::MemoryBlock png;
    };
    const Case cases[] = {
        {"256 MB of zeros after the rows", bombPng(deflated(rows, 256u << 20))},
        {"compressed text before the image data",
         bombPng(deflated(rows, 0), {{"zTXt", compressedAncillary("Comment", 64u << 20)},
                                     {"zTXt", compressedAncillary("Comment", 64u << 20)},
                                     {"iTXt", compressedAncillary("XML", 64u << 20)}})},
        {"a colour profile of 64 MB",
         bombPng(deflated(rows, 0), {{"iCCP", compressedAncillary("icc", 64u << 20)}})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::String whyNot;
        expectBombRows(decodeImageData(c.png.getData(), c.png.getSize(), whyNot));
        EXPECT_TRUE(whyNot.isEmpty()) << whyNot;
    }
}

TEST(PictureBounds, PngWhoseImageDataFarExceedsItsRowsIsRefused)
{
    // 3 MB of junk is written as 48 chunks of 64 KB, against rows that need 16448 bytes even
    // uncompressed.
    const auto png = bombPng(deflated(bombRows(), 0), {}, 3u << 20);
    juce::String whyNot;
    EXPECT_FALSE(decodeImageData(png.getData(), png.getSize(), whyNot).isValid());
    EXPECT_TRUE(whyNot.contains("larger than its picture needs")) << whyNot;
}

namespace
{

// The defaults describe a valid 4 x 4 picture at 24 bits: a row is 4 * 3 = 12 bytes, already a
// multiple of 4, so it needs no padding. A test changes single fields to make the header disagree
// with the file.
struct BmpFields
{
    juce::uint32 headerBytes = 40;
    juce::int32 width = 4, height = 4;
    int bitsPerPixel = 24;
    juce::uint32 compression = 0;
    juce::int64 pixelOffset = -1; // -1: right after the header
    size_t pixelBytes = 48;       // what the file holds, 4 rows of 12 bytes
};

juce::MemoryBlock bmpWith(const BmpFields& f)
{
    // 14 is the size of the file header, so the default offset is 14 + 40 = 54. A given
    // pixelOffset changes only the number in the header; the pixel bytes are still written right
    // after it.
    const auto offset = f.pixelOffset >= 0 ? (juce::uint32)f.pixelOffset : 14 + f.headerBytes;
    juce::MemoryOutputStream out;
    out.write("BM", 2);
    putLittleEndian(out, (juce::uint32)(14 + f.headerBytes + f.pixelBytes), 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, offset, 4);
    putLittleEndian(out, f.headerBytes, 4);
    // The 12-byte header stores width and height in 16 bits and has no compression field.
    if (f.headerBytes == 12)
    {
        putLittleEndian(out, (juce::uint32)f.width, 2);
        putLittleEndian(out, (juce::uint32)f.height, 2);
        putLittleEndian(out, 1, 2);
        putLittleEndian(out, (juce::uint32)f.bitsPerPixel, 2);
    }
    else
    {
        putLittleEndian(out, (juce::uint32)f.width, 4);
        // A negative height marks rows stored top-down. The cast keeps its bits, so -4 is written
        // as 0xfffffffc.
        putLittleEndian(out, (juce::uint32)f.height, 4);
        putLittleEndian(out, 1, 2);
        putLittleEndian(out, (juce::uint32)f.bitsPerPixel, 2);
        putLittleEndian(out, f.compression, 4);
        // The fields so far fill 20 bytes of the header, and zeros fill it up to its stated size:
        // five values at 40 bytes, 26 at 124, none at 20.
        for (juce::uint32 i = 20; i < f.headerBytes; i += 4)
            putLittleEndian(out, 0, 4);
    }
    for (size_t i = 0; i < f.pixelBytes; ++i)
        out.writeByte((char)(i * 29));
    return out.getMemoryBlock();
}

// Starts from the valid defaults, so a case differs from a decodable file only in the fields its
// change names.
BmpFields fields(std::function<void(BmpFields&)> change)
{
    BmpFields f;
    change(f);
    return f;
}

} // namespace

TEST(PictureBounds, BmpHeadersThatLieAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* what;
        BmpFields fields;
        // A part of the expected message, so a file refused for some other reason fails the test.
        const char* reason;
    };
    // The size cases sit close to the limits of the fixture: 47 pixel bytes are one short of the
    // 48 needed, offset 4000 lies beyond the file's 102 bytes, and offset 20 falls before the
    // header ends at 54. The giant has a negative height, yet its message must give the height as
    // positive.
    const Case cases[] = {
        {"compression field out of range, 33 x 2097169",
         fields([](auto& f) { f.width = 33, f.height = 2097169, f.compression = 0x80000000u; }),
         "compression of this kind is not supported"},
        {"JPEG inside", fields([](auto& f) { f.compression = 4; }),
         "compression of this kind is not supported"},
        {"bit fields at 24 bits", fields([](auto& f) { f.compression = 3; }), "damaged BMP"},
        {"RLE8 at 24 bits", fields([](auto& f) { f.compression = 1; }), "damaged BMP"},
        {"12 bits per pixel", fields([](auto& f) { f.bitsPerPixel = 12; }),
         "12 bits per pixel is not supported"},
        {"unknown header size", fields([](auto& f) { f.headerBytes = 20; }), "header of this kind"},
        {"no columns", fields([](auto& f) { f.width = 0; }), "no pixels"},
        {"rows cut short", fields([](auto& f) { f.pixelBytes = 47; }), "does not fit in the file"},
        {"top-down rows cut short", fields([](auto& f) { f.height = -4, f.pixelBytes = 40; }),
         "does not fit in the file"},
        {"OS/2 rows cut short", fields([](auto& f) { f.headerBytes = 12, f.pixelBytes = 40; }),
         "does not fit in the file"},
        {"pixel data past the end", fields([](auto& f) { f.pixelOffset = 4000; }),
         "does not fit in the file"},
        {"pixel data inside the header", fields([](auto& f) { f.pixelOffset = 20; }),
         "does not fit in the file"},
        {"giant", fields([](auto& f) { f.width = 20000, f.height = -20000; }),
         "picture too large: 20000 x 20000 pixels"},
    };
    for (const auto& c : cases)
    {
        const auto bytes = bmpWith(c.fields);
        juce::String whyNot;
        EXPECT_FALSE(decodeImageData(bytes.getData(), bytes.getSize(), whyNot).isValid()) << c.what;
        EXPECT_TRUE(whyNot.contains(c.reason)) << c.what << ": " << whyNot;
    }
    // The untouched fixture, in each row order and header, decodes.
    for (const auto& f :
         {BmpFields{}, fields([](auto& f) { f.height = -4; }), fields([](auto& f) { f.headerBytes = 12; }),
          fields([](auto& f) { f.headerBytes = 124; })})
    {
        const auto bytes = bmpWith(f);
        EXPECT_TRUE(decodeImageData(bytes.getData(), bytes.getSize()).isValid()) << f.headerBytes;
    }
}

namespace
{

// A 1 x 1 GIF with a two-colour palette (its pixel white) and a comment extension first,
// so that cuts fall in every kind of block; the frame's size is given.
std::vector<unsigned char> oneFrameGif(int frameWidth, int frameHeight)
{
    // The two data bytes 0x4c 0x01 hold three codes of 3 bits, lowest bits first: 4 clears the
    // table, 1 is the white pixel and 5 ends the data. They code one pixel whatever frame size is
    // given, so a frame larger than 1 x 1 runs out of pixels. The sizes must stay below 256, as
    // only their low byte is written.
    return {'G',  'I',
            'F',  '8',
            '9',  'a',
            1,    0,
            1,    0,
            0x80, 0,
            0,    0,
            0,    0,
            255,  255,
            255,  0x21,
            0xfe, 3,
            'h',  'i',
            '!',  0,
            0x2c, 0,
            0,    0,
            0,    (unsigned char)frameWidth,
            0,    (unsigned char)frameHeight,
            0,    0,
            2,    2,
            0x4c, 1,
            0,    ';'};
}

} // namespace

TEST(PictureBounds, GifsCutShortOrWithoutTheirPixelsAreRefused)
{
    const auto gif = oneFrameGif(1, 1);
    ASSERT_TRUE(decodeImageData(gif.data(), gif.size()).isValid());
    // Every cut up to the frame's last data block loses part of the picture.
    for (size_t n = 0; n + 1 < gif.size(); ++n)
    {
        juce::String whyNot;
        EXPECT_FALSE(decodeImageData(gif.data(), n, whyNot).isValid()) << n;
        EXPECT_TRUE(whyNot.isNotEmpty());
    }

    // A frame of 2 x 2 whose data codes a single pixel.
    const auto shortData = oneFrameGif(2, 2);
    juce::String whyNot;
    EXPECT_FALSE(decodeImageData(shortData.data(), shortData.size(), whyNot).isValid());
    EXPECT_TRUE(whyNot.contains("ends early")) << whyNot;

    // A comment and the trailer, but no picture.
    const unsigned char empty[] = {'G', 'I', 'F', '8',  '9',  'a', 1,   0, 1,  0,
                                   0,   0,   0,   0x21, 0xfe, 1,   'x', 0, ';'};
    EXPECT_FALSE(decodeImageData(empty, sizeof(empty), whyNot).isValid());
    // whyNot still holds the message of the file before, so the exact comparison also shows that
    // it was replaced and not added to.
    EXPECT_EQ(whyNot, "GIF holds no picture");
}

namespace
{

// An 8 x 8 colour JPEG in as many progressive scans as successive approximation allows for
// refinementsPerCoefficient; 0 gives libjpeg's own progressive script.
juce::MemoryBlock progressiveJpeg(int refinementsPerCoefficient)
{
    // Lives outside the callback because libjpeg keeps only a pointer to the script and reads it
    // after the callback has returned.
    std::vector<jpeg_scan_info> scans;
    return encodeJpeg(
        8, 8, 3, JCS_RGB,
        [&](jpeg_compress_struct& info)
        {
            if (refinementsPerCoefficient == 0)
            {
                jpeg_simple_progression(&info);
                return;
            }
            // One scan carries the first (DC) coefficient of the three components together. The
            // other 63 coefficients need scans of a single component, which the loops below add.
            scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
            for (int component = 0; component < 3; ++component)
                for (int k = 1; k < 64; ++k)
                {
                    // The first pass leaves out the lowest bits and the passes after it add one
                    // bit each: with 5 refinements the shift goes 5, 4, 3, 2, 1, 0, six scans for
                    // one coefficient. In total that makes 1 + 3 * 63 * (1 + refinements) scans.
                    scans.push_back({1, {component, 0, 0, 0}, k, k, 0, refinementsPerCoefficient});
                    for (int al = refinementsPerCoefficient; al > 0; --al)
                        scans.push_back({1, {component, 0, 0, 0}, k, k, al, al - 1});
                }
            // The pointer is taken after the last push_back, since a growing vector may move its
            // contents.
            info.scan_info = scans.data();
            info.num_scans = (int)scans.size();
        },
        [](int y, JSAMPLE* row)
        {
            for (int i = 0; i < 8 * 3; ++i)
                row[i] = (unsigned char)(i * 11 + y * 29);
        });
}

} // namespace

// The first two files show that progressive JPEGs as such are accepted, so the refusal of the
// third comes from its number of scans: 379 lies below the limit of 1000 and 1135 above it.
TEST(PictureBounds, JpegWithThousandsOfScansIsRefused)
{
    const auto normal = progressiveJpeg(0);
    EXPECT_TRUE(decodeImageData(normal.getData(), normal.getSize()).isValid());
    const auto few = progressiveJpeg(1); // 379 scans
    EXPECT_TRUE(decodeImageData(few.getData(), few.getSize()).isValid());

    const auto many = progressiveJpeg(5); // 1135 scans
    juce::String whyNot;
    EXPECT_FALSE(decodeImageData(many.getData(), many.getSize(), whyNot).isValid());
    EXPECT_TRUE(whyNot.contains("more than 1000 scans")) << whyNot;
}

// Through the processor, as a dropped file goes: a refused file leaves the picture and its
// path as they were, a top-down BMP replaces them.
TEST(PictureBounds, TheProcessorKeepsItsPictureWhenAFileIsRefused)
{
    TempFolder folder;
    // The three files differ in width (24, 33 and 4), so the width alone tells which picture the
    // processor holds.
    const auto good = writePng(makePicture(5, 24, 16), folder.file("good.png"));
    QuelloraProcessor processor;
    processor.loadImageFile(good);
    ASSERT_TRUE(processor.picture().isValid());

    const auto lying =
        bmpWith(fields([](auto& f) { f.width = 33, f.height = 2097169, f.compression = 0x80000000u; }));
    const auto lyingFile = folder.file("lying.bmp");
    ASSERT_TRUE(lyingFile.replaceWithData(lying.getData(), lying.getSize()));
    processor.loadImageFile(lyingFile);
    // Path and picture are checked separately, because a refused load must change neither of them.
    EXPECT_EQ(processor.getImageFilePath(), good.getFullPathName());
    EXPECT_EQ(processor.picture().getWidth(), 24);

    const auto topDown = bmpWith(fields([](auto& f) { f.height = -4; }));
    const auto topDownFile = folder.file("top-down.bmp");
    ASSERT_TRUE(topDownFile.replaceWithData(topDown.getData(), topDown.getSize()));
    processor.loadImageFile(topDownFile);
    EXPECT_EQ(processor.getImageFilePath(), topDownFile.getFullPathName());
    EXPECT_EQ(processor.picture().getWidth(), 4);
    EXPECT_EQ(processor.picture().getHeight(), 4);
    EXPECT_TRUE(waitForAnalysis(processor));
}
