#include "analysis/ImageDecoding.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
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
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace quellora
{

// Every format is read with stb. JUCE has no BMP decoder, its GIF decoder reads outside its
// code buffer (the one-pixel GIF is enough), and built against the system's libpng its PNG
// error handler returns where libpng expects a jump, so a damaged PNG crashes the host.
static juce::Image decodeWithStb(const juce::uint8* bytes, size_t numBytes)
{
    int width = 0, height = 0, channels = 0;
    auto* pixels = stbi_load_from_memory(bytes, (int)numBytes, &width, &height, &channels, 4);
    if (pixels == nullptr)
        return {};

    juce::Image image(juce::Image::ARGB, width, height, false);
    {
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
    }
    stbi_image_free(pixels);
    return image;
}

// stb's JPEG reader trusts a Huffman table's symbol count and writes past its 256 entries when
// the sixteen counts add up to more. Walk the markers as stb does (scans skipped) and refuse
// such a file; anything that is not a JPEG passes.
static bool jpegHuffmanTablesFit(const juce::uint8* bytes, size_t numBytes)
{
    auto at = [&](size_t i) -> int { return i < numBytes ? bytes[i] : 0; }; // stb reads 0 past the end
    // Like stb, take any run of 0xff bytes before the start-of-image marker as fill.
    size_t pos = 0;
    while (pos < numBytes && at(pos) == 0xff)
        ++pos;
    if (pos == 0 || at(pos) != 0xd8)
        return true;
    ++pos;
    while (pos + 1 < numBytes)
    {
        if (at(pos) != 0xff)
        {
            ++pos; // entropy-coded data between markers
            continue;
        }
        const int marker = at(pos + 1);
        if (marker == 0xff || marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
        {
            pos += marker == 0xff ? 1 : 2;
            continue;
        }
        if (marker == 0xd9)
            return true;
        const size_t length = (size_t)(at(pos + 2) << 8 | at(pos + 3));
        if (marker == 0xc4)
        {
            long remaining = (long)length - 2;
            size_t q = pos + 4;
            while (remaining > 0)
            {
                int symbols = 0;
                for (size_t i = 1; i <= 16; ++i)
                    symbols += at(q + i);
                if (symbols > 256)
                    return false;
                q += 17 + (size_t)symbols;
                remaining -= 17 + symbols;
            }
        }
        pos += 2 + juce::jmax((size_t)2, length);
    }
    return true;
}

juce::Image decodeImageData(const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const juce::uint8*>(data);
    if (bytes == nullptr || numBytes == 0 || (juce::int64)numBytes > maxImageFileBytes)
        return {};

    // stb reads the Huffman tables already while it reads the header.
    if (!jpegHuffmanTablesFit(bytes, numBytes))
        return {};

    // Read the header first, so that a tiny file claiming a giant picture never allocates it.
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, (int)numBytes, &width, &height, &channels))
        return {};
    if (width <= 0 || height <= 0 || (juce::int64)width * (juce::int64)height > maxDecodedPixels)
        return {};

    auto image = decodeWithStb(bytes, numBytes);
    if (!image.isValid() || image.getWidth() != width || image.getHeight() != height)
        return {};
    return image;
}

juce::Image decodeImageFile(const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > maxImageFileBytes)
        return {};
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return {};
    return decodeImageData(bytes.getData(), bytes.getSize());
}

} // namespace quellora
