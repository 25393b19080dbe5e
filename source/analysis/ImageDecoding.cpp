/*
 * Recognises a picture by its leading bytes, not by the file's name, and hands it to the reader
 * for that format. A file is read whole into memory, then decodeImageData tries the four
 * signatures in turn and settles the message: a valid image comes back with an empty whyNot, an
 * invalid one with a reason. The helpers in imageformats are shared with the readers. The stb
 * implementation is compiled here as static functions, so other sources reach this copy through
 * decodeWithStb.
 */
#include "analysis/ImageDecoding.h"

#include "analysis/DecodedImage.h"
#include "analysis/ImageFormats.h"
#include "core/RegularFile.h"

#include <png.h>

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
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace quellora
{
namespace imageformats
{

// Checked on the header's claim, before any pixel memory is allocated.
bool isAcceptableSize(juce::uint64 width, juce::uint64 height)
{
    // Width is held to 100 million first, so multiplying it by any 32-bit height cannot overflow
    // 64 bits. 10000 x 10000 is exactly the limit and passes.
    return width > 0 && height > 0 && width <= (juce::uint64)maxDecodedPixels &&
           width * height <= (juce::uint64)maxDecodedPixels;
}

// Expects a size that isAcceptableSize has refused: any size without a zero side is called too
// large.
juce::String sizeRefusal(juce::uint64 width, juce::uint64 height)
{
    if (width == 0 || height == 0)
        return "picture has no pixels";
    return "picture too large: " + juce::String((juce::int64)width) + " x " +
           juce::String((juce::int64)height) + " pixels";
}

juce::uint32 readLittleEndian(const juce::uint8* p, int numBytes)
{
    juce::uint32 v = 0;
    // Goes from the last byte down, so the first ends up lowest: 0x36 0x01 gives 0x0136, that is
    // 310. More than four bytes would not fit in v.
    for (int i = numBytes; --i >= 0;)
        v = (v << 8) | p[i];
    return v;
}

juce::Image imageFromRgba(const juce::uint8* pixels, int width, int height, juce::String& whyNot)
{
    auto image = makeDecodedImage(width, height, whyNot);
    if (!image.isValid())
        return {};
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const auto* row = pixels + (size_t)y * (size_t)width * 4;
        auto* line = reinterpret_cast<juce::PixelARGB*>(bitmap.getLinePointer(y));
        for (int x = 0; x < width; ++x)
        {
            const auto* p = row + (size_t)x * 4;
            // p holds straight alpha while JUCE's ARGB pixels are premultiplied. getPixelARGB does
            // the multiplication; bytes copied unchanged would make half-transparent pixels too
            // bright.
            line[x] = juce::Colour(p[0], p[1], p[2], p[3]).getPixelARGB();
        }
    }
    return image;
}

// BMP is not among JUCE's decoders, and JUCE's GIF reader reads outside its code buffer
// (the one-pixel GIF is enough): both are read with stb and copied into an ARGB image.
juce::Image decodeWithStb(const juce::uint8* bytes, size_t numBytes, int width, int height,
                          const char* damaged, juce::String& whyNot)
{
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes stb deliver RGBA whatever the file stores. The cast to int fits
    // because decodeImageData refuses files above 512 MiB.
    auto* pixels = stbi_load_from_memory(bytes, (int)numBytes, &w, &h, &channels, 4);
    if (pixels == nullptr)
    {
        whyNot = damaged;
        return {};
    }
    juce::Image image;
    if (w == width && h == height)
        image = imageFromRgba(pixels, w, h, whyNot);
    else
        whyNot = damaged;
    // imageFromRgba has copied the pixels by now; the buffer is released after a size mismatch
    // too.
    stbi_image_free(pixels);
    return image;
}

} // namespace imageformats

using namespace imageformats;

static bool looksLikePng(const juce::uint8* bytes, size_t numBytes)
{
    // png_sig_cmp is asked to compare eight bytes, so the length is tested first.
    return numBytes >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

static bool looksLikeJpeg(const juce::uint8* bytes, size_t numBytes)
{
    return numBytes >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

static bool looksLikeBmp(const juce::uint8* bytes, size_t numBytes)
{
    return numBytes >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

static bool looksLikeGif(const juce::uint8* bytes, size_t numBytes)
{
    return numBytes >= 6 && std::memcmp(bytes, "GIF8", 4) == 0 && (bytes[4] == '7' || bytes[4] == '9') &&
           bytes[5] == 'a';
}

juce::Image decodeImageData(const void* data, size_t numBytes, juce::String& whyNot)
{
    whyNot.clear();
    const auto* bytes = static_cast<const juce::uint8*>(data);
    if (bytes == nullptr || numBytes == 0)
    {
        whyNot = "the file is empty";
        return {};
    }
    if ((juce::int64)numBytes > maxImageFileBytes)
    {
        whyNot = "file too large for a picture";
        return {};
    }

    // Each reader checks the header's claim first, so that a tiny file claiming a giant
    // picture never allocates it.
    juce::Image image;
    // The first signature that matches decides: when that reader refuses, no other is tried.
    if (looksLikePng(bytes, numBytes))
        image = decodePng(bytes, numBytes, whyNot);
    else if (looksLikeJpeg(bytes, numBytes))
        image = decodeJpeg(bytes, numBytes, whyNot);
    else if (looksLikeBmp(bytes, numBytes))
        image = decodeBmp(bytes, numBytes, whyNot);
    else if (looksLikeGif(bytes, numBytes))
        image = decodeGif(bytes, numBytes, whyNot);
    else
        whyNot = "not a PNG, JPEG, BMP or GIF";

    // A reader that fails without a message still leaves the user a reason.
    if (!image.isValid() && whyNot.isEmpty())
        whyNot = "the picture could not be read";
    if (image.isValid())
        whyNot.clear();
    return image;
}

juce::Image decodeImageData(const void* data, size_t numBytes)
{
    juce::String whyNot;
    return decodeImageData(data, numBytes, whyNot);
}

juce::Image decodeImageFile(const juce::File& file, juce::String& whyNot)
{
    juce::MemoryBlock bytes;
    const auto read = readRegularFile(file, maxImageFileBytes, bytes);
    if (read.failed())
    {
        whyNot = read.getErrorMessage();
        return {};
    }
    // Clears whyNot on success; an empty file gets its message there.
    return decodeImageData(bytes.getData(), bytes.getSize(), whyNot);
}

juce::Image decodeImageFile(const juce::File& file)
{
    juce::String whyNot;
    return decodeImageFile(file, whyNot);
}

} // namespace quellora
