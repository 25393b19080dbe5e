#include "analysis/ImageDecoding.h"

#include "core/RegularFile.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace quellora
{

// Checked on the header's claim, before any pixel memory is allocated.
static bool isAcceptableSize(juce::uint64 width, juce::uint64 height)
{
    return width > 0 && height > 0 && width * height <= (juce::uint64)maxDecodedPixels;
}

static bool looksLikeBmp(const juce::uint8* bytes, size_t numBytes)
{
    return numBytes >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

static bool looksLikePng(const juce::uint8* bytes, size_t numBytes)
{
    return numBytes >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

static bool looksLikeJpeg(const juce::uint8* bytes, size_t numBytes)
{
    return numBytes >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

static juce::uint32 readLittleEndian(const juce::uint8* p, int numBytes)
{
    juce::uint32 v = 0;
    for (int i = numBytes; --i >= 0;)
        v = (v << 8) | p[i];
    return v;
}

// stb fills the missing rows of an uncompressed BMP that ends early; such a file is refused.
static bool bmpHoldsAllItsPixels(const juce::uint8* bytes, size_t numBytes)
{
    if (numBytes < 54)
        return false;
    const auto compression = readLittleEndian(bytes + 30, 4);
    if (compression != 0 && compression != 3) // only uncompressed rows have a fixed size
        return true;
    const auto offset = (juce::uint64)readLittleEndian(bytes + 10, 4);
    const auto width = (juce::uint64)std::abs((juce::int32)readLittleEndian(bytes + 18, 4));
    const auto height = (juce::uint64)std::abs((juce::int32)readLittleEndian(bytes + 22, 4));
    const auto bitsPerPixel = (juce::uint64)readLittleEndian(bytes + 28, 2);
    const auto rowBytes = ((width * bitsPerPixel + 31) / 32) * 4;
    return offset + rowBytes * height <= (juce::uint64)numBytes;
}

namespace
{
// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// into the decoder's frame. Damaged or missing scan data are only warnings to libjpeg, which
// then fills in grey; such a file is refused like any that does not decode.
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool damaged;
};

void jpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void jpegEmitMessage(j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level >= 0)
        return;
    const auto code = errors->manager.msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
        code == JWRN_MUST_RESYNC)
        errors->damaged = true;
}

void jpegSilence(j_common_ptr) {}
} // namespace

// JUCE's JPEG reader lets libjpeg run on after a fatal error; read through libjpeg directly.
static juce::Image decodeJpeg(const juce::uint8* bytes, size_t numBytes)
{
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.emit_message = jpegEmitMessage;
    errors.manager.output_message = jpegSilence;
    std::vector<juce::uint8> pixels;

    if (setjmp(errors.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, (unsigned long)numBytes);
    jpeg_read_header(&info, TRUE);
    if (!isAcceptableSize(info.image_width, info.image_height))
    {
        jpeg_destroy_decompress(&info);
        return {};
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);

    const auto width = (size_t)info.output_width, height = (size_t)info.output_height;
    if (info.output_components != 3 || !isAcceptableSize(width, height))
    {
        jpeg_destroy_decompress(&info);
        return {};
    }
    pixels.resize(width * height * 3);
    while (info.output_scanline < info.output_height && !errors.damaged)
    {
        JSAMPROW row = pixels.data() + (size_t)info.output_scanline * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    const bool complete = !errors.damaged;
    if (complete)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (!complete)
        return {};

    juce::Image image(juce::Image::RGB, (int)width, (int)height, false);
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    for (size_t y = 0; y < height; ++y)
    {
        const auto* row = pixels.data() + y * width * 3;
        for (size_t x = 0; x < width; ++x)
            bitmap.setPixelColour((int)x, (int)y, juce::Colour(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]));
    }
    return image;
}

// Copies tightly packed, straight-alpha RGBA rows into a new ARGB image.
static juce::Image imageFromRgba(const juce::uint8* pixels, int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const auto* row = pixels + (size_t)y * (size_t)width * 4;
        for (int x = 0; x < width; ++x)
        {
            const auto* p = row + (size_t)x * 4;
            bitmap.setPixelColour(x, y, juce::Colour(p[0], p[1], p[2], p[3]));
        }
    }
    return image;
}

// JUCE's PNG reader jumps into a dead stack frame when libpng reports a corrupt stream, so
// PNGs go through libpng's simplified API, which reports errors by its return value.
static juce::Image decodePng(const juce::uint8* bytes, size_t numBytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes, numBytes))
        return {};

    // A 16-bit PNG without gamma information is sRGB-encoded like every other picture; by
    // default libpng would take it for linear light and brighten it. (Set after the header
    // is read, which clears the flags.)
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    png.format = PNG_FORMAT_RGBA;
    const auto width = (int)png.width, height = (int)png.height;
    if (!isAcceptableSize(png.width, png.height))
    {
        png_image_free(&png);
        return {};
    }
    std::vector<juce::uint8> pixels;
    try
    {
        pixels.resize(PNG_IMAGE_SIZE(png));
    }
    catch (const std::bad_alloc&)
    {
        png_image_free(&png);
        return {};
    }
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr))
    {
        png_image_free(&png);
        return {};
    }
    return imageFromRgba(pixels.data(), width, height);
}

// BMP is not among JUCE's decoders, and JUCE's GIF reader reads outside its code buffer
// (the one-pixel GIF is enough): both are read with stb and copied into an ARGB image.
static juce::Image decodeWithStb(const juce::uint8* bytes, size_t numBytes)
{
    int width = 0, height = 0, channels = 0;
    auto* pixels = stbi_load_from_memory(bytes, (int)numBytes, &width, &height, &channels, 4);
    if (pixels == nullptr)
        return {};

    auto image = imageFromRgba(pixels, width, height);
    stbi_image_free(pixels);
    return image;
}

juce::Image decodeImageData(const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const juce::uint8*>(data);
    if (bytes == nullptr || numBytes == 0 || (juce::int64)numBytes > maxImageFileBytes)
        return {};

    // Each reader checks the header's claim first, so that a tiny file claiming a giant
    // picture never allocates it.
    if (looksLikePng(bytes, numBytes))
        return decodePng(bytes, numBytes);
    if (looksLikeJpeg(bytes, numBytes))
        return decodeJpeg(bytes, numBytes);

    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, (int)numBytes, &width, &height, &channels))
        return {};
    if (!isAcceptableSize((juce::uint64)juce::jmax(width, 0), (juce::uint64)juce::jmax(height, 0)))
        return {};
    if (looksLikeBmp(bytes, numBytes) && !bmpHoldsAllItsPixels(bytes, numBytes))
        return {};
    auto image = decodeWithStb(bytes, numBytes);
    if (!image.isValid() || image.getWidth() != width || image.getHeight() != height)
        return {};
    return image;
}

juce::Image decodeImageFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (readRegularFile(file, maxImageFileBytes, bytes).failed())
        return {};
    return decodeImageData(bytes.getData(), bytes.getSize());
}

} // namespace quellora
