// BMP headers are read here before stb sees the file: stb trusts the header's compression
// and size fields, and fills whatever the file lacks with black.
#include "analysis/DecodedImage.h"
#include "analysis/ImageFormats.h"

#include <cstring>
#include <limits>
#include <vector>

namespace quellora::imageformats
{

namespace
{

constexpr juce::uint32 bmpRgb = 0, bmpRle8 = 1, bmpRle4 = 2, bmpBitfields = 3;
constexpr size_t bmpFileHeaderBytes = 14;

// Relied on by the decoders below, so use it only after readBmpHeader has returned an empty
// string. pixelOffset counts from the start of the file; height is a magnitude, with its sign kept
// in topDown.
struct BmpHeader
{
    juce::uint32 pixelOffset = 0, headerBytes = 0, compression = bmpRgb, coloursUsed = 0;
    juce::uint64 width = 0, height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
};

// Returns an empty string when the header is accepted, otherwise the reason for refusal. The order
// matters: each length check comes before the reads it covers.
juce::String readBmpHeader(const juce::uint8* bytes, size_t numBytes, BmpHeader& h)
{
    if (numBytes < bmpFileHeaderBytes + 4)
        return "truncated BMP";
    h.pixelOffset = readLittleEndian(bytes + 10, 4);
    h.headerBytes = readLittleEndian(bytes + 14, 4);
    const auto hs = h.headerBytes;
    if (hs != 12 && hs != 40 && hs != 52 && hs != 56 && hs != 64 && hs != 108 && hs != 124)
        return "BMP header of this kind is not supported";
    if (numBytes < bmpFileHeaderBytes + hs)
        return "truncated BMP";

    const auto* info = bytes + bmpFileHeaderBytes;
    int planes = 0;
    if (hs == 12)
    {
        h.width = readLittleEndian(info + 4, 2);
        h.height = readLittleEndian(info + 6, 2);
        planes = (int)readLittleEndian(info + 8, 2);
        h.bitsPerPixel = (int)readLittleEndian(info + 10, 2);
    }
    else
    {
        const auto width = (juce::int32)readLittleEndian(info + 4, 4);
        const auto height = (juce::int32)readLittleEndian(info + 8, 4);
        // Sizes are signed here. A negative height marks rows stored from the top down, so -480
        // gives height 480 with topDown set; the lowest int32 is refused because its magnitude
        // does not fit that type.
        if (width <= 0 || height == 0 || height == std::numeric_limits<juce::int32>::min())
            return width == 0 || height == 0 ? "picture has no pixels" : "damaged BMP";
        h.width = (juce::uint64)width;
        h.topDown = height < 0;
        h.height = (juce::uint64)(height < 0 ? -(juce::int64)height : height);
        planes = (int)readLittleEndian(info + 12, 2);
        h.bitsPerPixel = (int)readLittleEndian(info + 14, 2);
        h.compression = readLittleEndian(info + 16, 4);
        h.coloursUsed = readLittleEndian(info + 32, 4);
    }
    if (!isAcceptableSize(h.width, h.height))
        return sizeRefusal(h.width, h.height);
    if (planes != 1)
        return "damaged BMP";

    const auto bpp = h.bitsPerPixel;
    switch (h.compression)
    {
        case bmpRgb:
            if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && (hs == 12 || (bpp != 16 && bpp != 32)))
                return "BMP with " + juce::String(bpp) + " bits per pixel is not supported";
            break;
        case bmpBitfields:
            // In the 64-byte OS/2 header the value 3 stands for Huffman coding, not colour masks.
            if (hs == 64)
                return "BMP compression of this kind is not supported";
            if (bpp != 16 && bpp != 32)
                return "damaged BMP";
            break;
        case bmpRle8:
        case bmpRle4:
            if (bpp != (h.compression == bmpRle8 ? 8 : 4) || h.topDown)
                return "damaged BMP";
            break;
        default:
            return "BMP compression of this kind is not supported";
    }
    // The lower bound keeps the palette arithmetic in decodeBmpRle from wrapping below zero; the
    // upper one does the same for the subtraction below.
    if (h.pixelOffset < bmpFileHeaderBytes + hs || h.pixelOffset > numBytes)
        return "BMP pixel data does not fit in the file";
    if (h.compression == bmpRgb || h.compression == bmpBitfields)
    {
        // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
        // = 4 words, 16 bytes. Run-length rows have no fixed size, so decodeBmpRle checks them as
        // it reads.
        const auto rowBytes = (h.width * (juce::uint64)bpp + 31) / 32 * 4;
        if (rowBytes * h.height > numBytes - h.pixelOffset)
            return "BMP pixel data does not fit in the file";
    }
    return {};
}

// The 52- and 64-byte headers begin with the 40-byte one and add nothing an uncompressed
// picture needs (in the 52-byte header, the colour masks sit where stb reads them after a
// 40-byte one); stb knows only the 40-byte header, so it gets a copy that has it.
std::vector<juce::uint8> withPlainHeader(const juce::uint8* bytes, size_t numBytes, const BmpHeader& h)
{
    std::vector<juce::uint8> copy(bytes, bytes + numBytes);
    auto put32 = [&copy](size_t at, juce::uint32 v)
    {
        for (int i = 0; i < 4; ++i)
            copy[at + (size_t)i] = (juce::uint8)(v >> (8 * i));
    };
    put32(14, 40);
    // The masks already follow the first 40 header bytes, so nothing moves and the pixel offset
    // still holds.
    if (h.headerBytes == 52 && h.compression == bmpBitfields)
        return copy;
    // Removing the surplus puts the palette straight after the 40-byte header. From a 64-byte
    // header 24 bytes go, and a pixel offset of 1102 becomes 1078.
    const auto extra = h.headerBytes - 40;
    copy.erase(copy.begin() + (long)(bmpFileHeaderBytes + 40),
               copy.begin() + (long)(bmpFileHeaderBytes + h.headerBytes));
    put32(10, h.pixelOffset - extra);
    return copy;
}

// Run-length encoded rows: stb does not read them. Runs are checked against the row and the
// picture, and the data must reach its end-of-picture mark (or cover every row) within the
// file. Pixels the file skips over stay black.
juce::Image decodeBmpRle(const juce::uint8* bytes, size_t numBytes, const BmpHeader& h, juce::String& whyNot)
{
    const bool four = h.compression == bmpRle4;
    const size_t maxColours = four ? 16 : 256;
    const size_t paletteAt = bmpFileHeaderBytes + h.headerBytes;
    size_t colours = h.coloursUsed > 0 ? juce::jmin((size_t)h.coloursUsed, maxColours) : maxColours;
    // Only entries that fit between header and pixel data count: an offset of 118 after a 40-byte
    // header leaves (118 - 54) / 4 = 16. As the offset lies within the file, so do the entries.
    colours = juce::jmin(colours, (h.pixelOffset - paletteAt) / 4);
    if (colours == 0)
    {
        whyNot = "damaged BMP";
        return {};
    }
    juce::uint8 palette[256][4] = {};
    for (size_t i = 0; i < colours; ++i)
    {
        const auto* entry = bytes + paletteAt + i * 4;
        palette[i][0] = entry[2];
        palette[i][1] = entry[1];
        palette[i][2] = entry[0];
        palette[i][3] = 255;
    }
    // Indices without a palette entry paint opaque black, so whatever index the data holds can be
    // looked up.
    for (size_t i = colours; i < 256; ++i)
        palette[i][3] = 255;

    const auto width = h.width, height = h.height;
    std::vector<juce::uint8> pixels;
    try
    {
        pixels.resize((size_t)(width * height * 4));
    }
    catch (const std::bad_alloc&)
    {
        whyNot = notEnoughMemory;
        return {};
    }
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;

    juce::uint64 x = 0, y = 0; // y counts rows from the bottom, as the file stores them
    // Writes one pixel and steps x. It checks nothing: callers first make sure that y < height and
    // that the run fits in the row. Rows are flipped, so with height 3, y = 0 lands in row 2.
    auto put = [&](unsigned index)
    {
        auto* p = pixels.data() + ((height - 1 - y) * width + x++) * 4;
        std::memcpy(p, palette[index], 4);
    };
    const auto overflow = "BMP run goes past the end of its row or picture";
    size_t at = h.pixelOffset;
    for (;;)
    {
        if (at + 2 > numBytes)
        {
            if (y >= height)
                break; // every row is there; only the end mark is missing
            whyNot = "truncated BMP";
            return {};
        }
        // A nonzero count repeats value; a zero count makes value a command: 0 ends the row, 1
        // ends the picture, 2 moves the position, and 3 or more announces that many literal
        // pixels.
        const unsigned count = bytes[at], value = bytes[at + 1];
        at += 2;
        if (count > 0)
        {
            if (y >= height || x + count > width)
            {
                whyNot = overflow;
                return {};
            }
            // Four-bit runs alternate two colours, high half first: count 5 with value 0x3A paints
            // 3, 10, 3, 10, 3.
            for (unsigned i = 0; i < count; ++i)
                put(four ? ((i & 1) != 0 ? value & 15 : value >> 4) : value);
        }
        else if (value == 0)
        {
            x = 0;
            ++y;
        }
        else if (value == 1)
            break;
        else if (value == 2)
        {
            if (at + 2 > numBytes)
            {
                whyNot = "truncated BMP";
                return {};
            }
            // A move may stop just past the last column or row, since it paints nothing; a run
            // that follows from there is refused by its own check.
            x += bytes[at];
            y += bytes[at + 1];
            at += 2;
            if (x > width || y > height)
            {
                whyNot = overflow;
                return {};
            }
        }
        else
        {
            // Literal pixels are padded to an even number of bytes: 5 four-bit pixels take 3 bytes
            // and 1 of padding, so the read position advances by 4.
            const size_t dataBytes = four ? (value + 1) / 2 : value;
            if (at + ((dataBytes + 1) & ~(size_t)1) > numBytes)
            {
                whyNot = "truncated BMP";
                return {};
            }
            if (y >= height || x + value > width)
            {
                whyNot = overflow;
                return {};
            }
            for (unsigned i = 0; i < value; ++i)
                put(four ? ((i & 1) != 0 ? bytes[at + i / 2] & 15 : bytes[at + i / 2] >> 4) : bytes[at + i]);
            at += (dataBytes + 1) & ~(size_t)1;
        }
        // y equal to height is allowed, because the last row may have its own end mark before the
        // picture's.
        if (y > height)
        {
            whyNot = overflow;
            return {};
        }
    }
    return imageFromRgba(pixels.data(), (int)width, (int)height, whyNot);
}

} // namespace

// The header check runs first because both routes rely on its results: run-length pictures go to
// decodeBmpRle, the rest to stb together with the size read here.
juce::Image decodeBmp(const juce::uint8* bytes, size_t numBytes, juce::String& whyNot)
{
    BmpHeader header;
    whyNot = readBmpHeader(bytes, numBytes, header);
    if (whyNot.isNotEmpty())
        return {};
    if (header.compression == bmpRle8 || header.compression == bmpRle4)
        return decodeBmpRle(bytes, numBytes, header, whyNot);

    const int width = (int)header.width, height = (int)header.height;
    if (header.headerBytes == 52 || header.headerBytes == 64)
    {
        const auto copy = withPlainHeader(bytes, numBytes, header);
        return decodeWithStb(copy.data(), copy.size(), width, height, "damaged BMP", whyNot);
    }
    return decodeWithStb(bytes, numBytes, width, height, "damaged BMP", whyNot);
}

} // namespace quellora::imageformats
