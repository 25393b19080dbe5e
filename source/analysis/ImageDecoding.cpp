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

juce::Image decodeImageData(const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const juce::uint8*>(data);
    if (bytes == nullptr || numBytes == 0 || (juce::int64)numBytes > maxImageFileBytes)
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
