// PNGs are read through libpng's row interface, set up with the same transforms its
// simplified reader applies for 8-bit RGBA (so pixels come out as they always have), but
// with the input under our control: libpng inflates whatever trailing image data follows the
// last row, and a few megabytes of compressed zeros inflate to gigabytes.
#include "analysis/ImageFormats.h"

#include "analysis/DecodedImage.h"

#include <csetjmp>
#include <cstddef>
#include <cstring>
#include <png.h>
#include <zlib.h>

namespace quellora::imageformats
{

namespace
{

// Compressed ancillary chunks (an ICC profile) may inflate to no more than this; text
// chunks, which the picture does not need, are skipped unread.
constexpr png_alloc_size_t maxPngChunkBytes = 8000000;
constexpr png_uint_32 maxPngCachedChunks = 32;

juce::uint32 readBigEndian(const juce::uint8* p)
{
    return ((juce::uint32)p[0] << 24) | ((juce::uint32)p[1] << 16) | ((juce::uint32)p[2] << 8) | p[3];
}

struct PngHeader
{
    juce::uint32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
};

int channelsOf(int colourType)
{
    switch (colourType)
    {
        case 0:
        case 3:
            return 1;
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 0;
    }
}

// Bytes the zlib stream inflates to for the declared picture: every row of every pass,
// each with its filter byte.
juce::uint64 inflatedImageBytes(const PngHeader& h)
{
    const auto bitsPerPixel = (juce::uint64)channelsOf(h.colourType) * (juce::uint64)h.bitDepth;
    auto rowBytes = [&](juce::uint64 w) { return (w * bitsPerPixel + 7) / 8 + 1; };
    if (h.interlace == 0)
        return (juce::uint64)h.height * rowBytes(h.width);

    static const int x0[] = {0, 4, 0, 2, 0, 1, 0}, dx[] = {8, 8, 4, 4, 2, 2, 1};
    static const int y0[] = {0, 0, 4, 0, 2, 0, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
    juce::uint64 total = 0;
    for (int pass = 0; pass < 7; ++pass)
    {
        const auto w = h.width > (juce::uint32)x0[pass] ? (h.width - x0[pass] + dx[pass] - 1) / dx[pass] : 0u;
        const auto rows =
            h.height > (juce::uint32)y0[pass] ? (h.height - y0[pass] + dy[pass] - 1) / dy[pass] : 0u;
        if (w > 0 && rows > 0)
            total += (juce::uint64)rows * rowBytes(w);
    }
    return total;
}

// Walks the chunks up to the end of the image data, within the file, before libpng sees
// them. Compressed image data far beyond what the declared rows need is refused here: even
// when it is never inflated, libpng would read and check it all.
juce::String checkPngChunks(const juce::uint8* bytes, size_t numBytes, PngHeader& header)
{
    size_t pos = 8;
    auto chunkFits = [&](juce::uint32 length) { return (juce::uint64)pos + 12 + length <= numBytes; };
    if (numBytes < pos + 12 + 13 || readBigEndian(bytes + pos) != 13 ||
        std::memcmp(bytes + pos + 4, "IHDR", 4) != 0)
        return numBytes < pos + 12 + 13 ? "truncated PNG" : "damaged PNG";

    const auto* ihdr = bytes + pos + 8;
    header.width = readBigEndian(ihdr);
    header.height = readBigEndian(ihdr + 4);
    header.bitDepth = ihdr[8];
    header.colourType = ihdr[9];
    header.interlace = ihdr[12];
    if (!isAcceptableSize(header.width, header.height))
        return sizeRefusal(header.width, header.height);
    if (channelsOf(header.colourType) == 0 || header.bitDepth == 0 || header.bitDepth > 16 ||
        header.interlace > 1)
        return "damaged PNG";

    const auto budget = inflatedImageBytes(header) * 2 + (1 << 20);
    juce::uint64 imageDataBytes = 0;
    bool inImageData = false;
    for (;;)
    {
        if ((juce::uint64)pos + 12 > numBytes)
            return "truncated PNG";
        const auto length = readBigEndian(bytes + pos);
        if (length > 0x7fffffffu)
            return "damaged PNG";
        if (!chunkFits(length))
            return "truncated PNG";
        const auto* type = bytes + pos + 4;
        const bool isImageData = std::memcmp(type, "IDAT", 4) == 0;
        if (inImageData && !isImageData)
            return {};
        if (std::memcmp(type, "IEND", 4) == 0)
            return "PNG holds no image data";
        if (isImageData)
        {
            inImageData = true;
            imageDataBytes += length;
            if (imageDataBytes > budget)
                return "PNG image data is far larger than its picture needs";
            const auto crc = (juce::uint32)crc32(crc32(0, nullptr, 0), type, (uInt)length + 4);
            if (crc != readBigEndian(bytes + pos + 8 + length))
                return "damaged PNG";
        }
        pos += 12 + (size_t)length;
    }
}

struct PngReader
{
    const juce::uint8* bytes = nullptr;
    size_t numBytes = 0, position = 0;
    png_uint_32 width = 0, height = 0;
    bool interlaced = false;
    bool lastRow = false, rowsComplete = false, hasAlpha = false;
    // The image's rows, which libpng fills in JUCE's byte order with straight alpha.
    juce::uint8* firstRow = nullptr;
    std::ptrdiff_t rowStride = 0;
    juce::String whyNot;
    std::jmp_buf jump;
};

void pngError(png_structp png, png_const_charp message)
{
    auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    if (reader->whyNot.isEmpty())
        reader->whyNot = "damaged PNG (" + juce::String(message) + ")";
    std::longjmp(reader->jump, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Once the last row is in, libpng would go on inflating whatever image data follows it;
// it gets no more input, and the rows it has written are the picture.
void pngRead(png_structp png, png_bytep out, size_t count)
{
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (reader->lastRow && (reader->interlaced ? png_get_current_pass_number(png) >= 7
                                               : png_get_current_row_number(png) >= reader->height))
    {
        reader->rowsComplete = true;
        std::longjmp(reader->jump, 1);
    }
    if (count > reader->numBytes - reader->position)
    {
        reader->whyNot = "truncated PNG";
        png_error(png, "truncated");
    }
    std::memcpy(out, reader->bytes + reader->position, count);
    reader->position += count;
}

// No C++ object lives in this frame: libpng leaves it by longjmp.
bool readPngRows(PngReader& reader, png_structp png, png_infop info)
{
    if (setjmp(reader.jump) != 0)
        return reader.rowsComplete;

    png_set_read_fn(png, &reader, pngRead);
    png_set_benign_errors(png, 1);
    png_set_user_limits(png, 1000000, 1000000);
    png_set_chunk_malloc_max(png, maxPngChunkBytes);
    png_set_chunk_cache_max(png, maxPngCachedChunks);
    static const png_byte skipped[] = {'t', 'E', 'X', 't', 0,   'z', 'T', 'X', 't', 0,   'i', 'T', 'X',
                                       't', 0,   's', 'P', 'L', 'T', 0,   'e', 'X', 'I', 'f', 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped, (int)sizeof(skipped) / 5);
    png_read_info(png, info);

    // The simplified reader's steps to 8-bit straight-alpha RGBA in sRGB, a 16-bit file
    // without gamma information taken as sRGB-encoded like every other picture.
    const auto colourType = png_get_color_type(png, info);
    reader.hasAlpha =
        (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    if (png_get_bit_depth(png, info) == 16)
        png_set_scale_16(png);
    if (!reader.hasAlpha)
        png_set_add_alpha(png, 255, PNG_FILLER_AFTER);
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    static_assert(juce::PixelARGB::indexA == 3, "libpng writes alpha last");
    if (juce::PixelARGB::indexB == 0)
        png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    reader.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (png_get_image_width(png, info) != reader.width || png_get_image_height(png, info) != reader.height ||
        png_get_rowbytes(png, info) != (size_t)reader.width * 4 || png_get_bit_depth(png, info) != 8)
        png_error(png, "unexpected output format");

    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < reader.height; ++y)
        {
            reader.lastRow = pass == passes - 1 && y == reader.height - 1;
            png_read_row(png, reader.firstRow + (std::ptrdiff_t)y * reader.rowStride, nullptr);
        }
    return true;
}

// JUCE keeps ARGB pixels premultiplied; an opaque picture already is.
void premultiplyRows(const juce::Image::BitmapData& bitmap)
{
    for (int y = 0; y < bitmap.height; ++y)
    {
        auto* pixels = reinterpret_cast<juce::PixelARGB*>(bitmap.getLinePointer(y));
        for (int x = 0; x < bitmap.width; ++x)
            pixels[x].premultiply();
    }
}

} // namespace

juce::Image decodePng(const juce::uint8* bytes, size_t numBytes, juce::String& whyNot)
{
    PngHeader header;
    whyNot = checkPngChunks(bytes, numBytes, header);
    if (whyNot.isNotEmpty())
        return {};

    auto image = makeDecodedImage((int)header.width, (int)header.height, whyNot);
    if (!image.isValid())
        return {};
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readWrite);
    PngReader reader;
    reader.bytes = bytes;
    reader.numBytes = numBytes;
    reader.firstRow = bitmap.getLinePointer(0);
    reader.rowStride = bitmap.lineStride;
    reader.width = header.width;
    reader.height = header.height;

    auto* png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, pngError, pngWarning);
    auto* info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        whyNot = notEnoughMemory;
        return {};
    }
    const bool complete = readPngRows(reader, png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!complete)
    {
        whyNot = reader.whyNot.isNotEmpty() ? reader.whyNot : juce::String("damaged PNG");
        return {};
    }
    if (reader.hasAlpha)
        premultiplyRows(bitmap);
    return image;
}

} // namespace quellora::imageformats
