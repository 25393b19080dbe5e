/*
 * Draws synthetic pictures and writes them to files in several encodings, so that decoders can be
 * tested on known pixels. The drawing functions mostly pass a colour rule to one shared pixel
 * loop. Writing starts at writePictureFile, which hands the picture to JUCE, libpng, libjpeg, stb
 * or the GIF writer here, depending on the kind. Apart from the two JUCE encoders, the writers
 * take plain RGB bytes without alpha, and the paletted kinds fail on more than 256 colours.
 */
#include "support/TestPictures.h"

#include "support/JpegBytes.h"

#include <algorithm>

#include <cstdio>
#include <map>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace quellora::testing
{
namespace
{

template <typename ColourAt> juce::Image makePicture(int width, int height, ColourAt colourAt)
{
    // Left uncleared, since the loop below sets each pixel once.
    juce::Image picture(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixelColour(x, y, colourAt(x, y));
    return picture;
}

// Unpremultiplied RGBA bytes, row by row.
std::vector<std::uint8_t> rgbaBytes(const juce::Image& picture)
{
    std::vector<std::uint8_t> bytes((size_t)picture.getWidth() * (size_t)picture.getHeight() * 4);
    const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::readOnly);
    size_t i = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto c = bitmap.getPixelColour(x, y);
            bytes[i++] = c.getRed();
            bytes[i++] = c.getGreen();
            bytes[i++] = c.getBlue();
            bytes[i++] = c.getAlpha();
        }
    return bytes;
}

std::vector<std::uint8_t> rgbBytes(const juce::Image& picture)
{
    // Alpha is dropped, not blended: a half-transparent pixel keeps its full colour.
    const auto rgba = rgbaBytes(picture);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(rgba.size() / 4 * 3);
    for (size_t i = 0; i < rgba.size(); i += 4)
        bytes.insert(bytes.end(), rgba.begin() + (std::ptrdiff_t)i, rgba.begin() + (std::ptrdiff_t)i + 3);
    return bytes;
}

bool writeWithJuce(juce::ImageFileFormat& format, const juce::Image& picture, const juce::File& file)
{
    // A FileOutputStream appends to an existing file, so old contents must go first.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    return stream.openedOk() && format.writeImageToStream(picture, stream);
}

// Palette index of every pixel (opaque colours only); empty when there are more than 256.
struct PalettedPixels
{
    std::vector<std::uint8_t> rgbPalette;
    std::vector<std::uint8_t> indices;
};

// Numbers colours in the order they first appear: red, blue, red gives a palette of red and blue
// and the indices 0, 1, 0.
PalettedPixels toPalette(const juce::Image& picture)
{
    PalettedPixels result;
    std::map<std::uint32_t, std::uint8_t> lookup;
    const auto rgb = rgbBytes(picture);
    for (size_t i = 0; i < rgb.size(); i += 3)
    {
        const auto key = (std::uint32_t)rgb[i] << 16 | (std::uint32_t)rgb[i + 1] << 8 | rgb[i + 2];
        auto found = lookup.find(key);
        if (found == lookup.end())
        {
            // The 257th colour has no index left in a byte. Callers recognise the failure by the
            // empty indices.
            if (lookup.size() == 256)
                return {};
            // The size is read before the new entry goes in, so the first colour gets 0 and the
            // last possible one 255.
            found = lookup.emplace(key, (std::uint8_t)lookup.size()).first;
            result.rgbPalette.insert(result.rgbPalette.end(), rgb.begin() + (std::ptrdiff_t)i,
                                     rgb.begin() + (std::ptrdiff_t)i + 3);
        }
        result.indices.push_back(found->second);
    }
    return result;
}

enum class PngLayout
{
    grey8,
    rgb16,
    paletted
};

// Points at the caller's rows and palette without owning them, so both must outlive the encoding.
struct PngRows
{
    int width, height;
    PngLayout layout;
    const std::uint8_t* data;
    size_t rowBytes;
    const std::vector<png_color>& palette;
};

// libpng reports errors by longjmp: nothing here may need unwinding.
bool encodePng(png_structp png, png_infop info, FILE* out, const PngRows& rows)
{
    // Returns 0 when first called. An error inside a later libpng call jumps back here with
    // another value, and the caller then cleans up.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, out);
    const int colourType = rows.layout == PngLayout::grey8   ? PNG_COLOR_TYPE_GRAY
                           : rows.layout == PngLayout::rgb16 ? PNG_COLOR_TYPE_RGB
                                                             : PNG_COLOR_TYPE_PALETTE;
    png_set_IHDR(png, info, (png_uint_32)rows.width, (png_uint_32)rows.height,
                 rows.layout == PngLayout::rgb16 ? 16 : 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes it ahead of the pixels.
    if (rows.layout == PngLayout::paletted)
        png_set_PLTE(png, info, rows.palette.data(), (int)rows.palette.size());
    png_write_info(png, info);
    for (int y = 0; y < rows.height; ++y)
        png_write_row(png, rows.data + (size_t)y * rows.rowBytes);
    png_write_end(png, nullptr);
    return true;
}

bool writePngWithLibpng(const juce::Image& picture, PngLayout layout, const juce::File& file)
{
    const int width = picture.getWidth(), height = picture.getHeight();
    const auto rgb = rgbBytes(picture);
    const auto paletted = layout == PngLayout::paletted ? toPalette(picture) : PalettedPixels{};
    // Checked before the file is opened, so a picture with too many colours leaves an existing
    // file untouched.
    if (layout == PngLayout::paletted && paletted.indices.empty())
        return false;

    // Three channels of two bytes for rgb16; a grey value or a palette index takes one byte.
    const int bytesPerPixel = layout == PngLayout::rgb16 ? 6 : 1;
    std::vector<std::uint8_t> rows((size_t)width * (size_t)height * (size_t)bytesPerPixel);
    for (size_t p = 0; p < (size_t)width * (size_t)height; ++p)
    {
        const auto* c = rgb.data() + 3 * p;
        // The weights add up to 256, so white stays 255: (255 * 256 + 128) >> 8. Pure red becomes
        // 77.
        if (layout == PngLayout::grey8)
            rows[p] = (std::uint8_t)((c[0] * 77 + c[1] * 150 + c[2] * 29 + 128) >> 8);
        else if (layout == PngLayout::paletted)
            rows[p] = paletted.indices[p];
        else
            for (size_t k = 0; k < 3; ++k)
            {
                // Both bytes come out equal to the 8-bit value: 200 * 257 is 51400, or 0xc8c8.
                const auto wide = (std::uint16_t)(c[k] * 257); // full 16-bit range, big-endian
                rows[6 * p + 2 * k] = (std::uint8_t)(wide >> 8);
                rows[6 * p + 2 * k + 1] = (std::uint8_t)(wide & 0xff);
            }
    }

    // Stays empty for the other layouts, which do not write it.
    std::vector<png_color> palette;
    for (size_t i = 0; i < paletted.rgbPalette.size(); i += 3)
        palette.push_back({paletted.rgbPalette[i], paletted.rgbPalette[i + 1], paletted.rgbPalette[i + 2]});

    FILE* out = std::fopen(file.getFullPathName().toRawUTF8(), "wb");
    if (out == nullptr)
        return false;
    auto* png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct(png);
    // The vectors live in this function and not in encodePng, because a longjmp out of libpng
    // would skip their destructors there.
    const PngRows spec{width, height, layout, rows.data(), (size_t)width * (size_t)bytesPerPixel, palette};
    const bool ok = encodePng(png, info, out, spec);
    // Reached after success and failure alike, so the libpng structures and the file are released
    // either way. After a failure the unfinished file stays on disk.
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return ok;
}

bool writeProgressiveJpeg(const juce::Image& picture, const juce::File& file, int quality)
{
    const auto rgb = rgbBytes(picture);
    const auto rowBytes = (size_t)picture.getWidth() * 3;
    const auto jpeg = encodeJpeg(
        picture.getWidth(), picture.getHeight(), 3, JCS_RGB,
        [&](jpeg_compress_struct& info)
        {
            // TRUE keeps the quantisation tables within 8 bits, the range baseline JPEG allows.
            jpeg_set_quality(&info, quality, TRUE);
            // Sets up the series of scans that makes the file progressive; it relies on the colour
            // space libjpeg's defaults have already chosen.
            jpeg_simple_progression(&info);
        },
        [&](int y, JSAMPLE* row) { std::copy_n(rgb.data() + (size_t)y * rowBytes, rowBytes, row); });
    return file.replaceWithData(jpeg.getData(), jpeg.getSize());
}

// GIF's LZW stream written with 9-bit codes only: a clear code every 250 literals keeps the
// decoder's table from ever needing wider codes. Valid, if not small.
class GifCodeWriter
{
public:
    void put(int code)
    {
        // Codes are packed from the lowest bit up. After 256 and then 5, the first byte is 0x00
        // and one bit is left over; 5 moves up by one and joins it to give 0x0b. At most 7 bits
        // wait between calls, so 32 bits are ample.
        bits |= (std::uint32_t)code << numBits;
        numBits += 9;
        while (numBits >= 8)
        {
            bytes.push_back((std::uint8_t)(bits & 0xff));
            bits >>= 8;
            numBits -= 8;
        }
    }
    std::vector<std::uint8_t> finish()
    {
        // Pads the last partial byte with zero bits. To be called once, after the last code.
        if (numBits > 0)
            bytes.push_back((std::uint8_t)(bits & 0xff));
        return bytes;
    }

private:
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int numBits = 0;
};

bool writeGif(const juce::Image& picture, const juce::File& file)
{
    const auto paletted = toPalette(picture);
    if (paletted.indices.empty())
        return false;

    // Fixed by the minimum code size of 8: literals take 0 to 255, these two follow, and codes
    // start at 9 bits.
    constexpr int clearCode = 256, endCode = 257;
    GifCodeWriter codes;
    for (size_t i = 0; i < paletted.indices.size(); ++i)
    {
        // Also true for the first pixel, so the stream opens with a clear code. The decoder adds
        // an entry for each literal after the first, so 250 literals fill 258 to 506 and stay
        // below 512, where codes would widen to 10 bits.
        if (i % 250 == 0)
            codes.put(clearCode);
        codes.put(paletted.indices[i]);
    }
    codes.put(endCode);
    const auto data = codes.finish();

    juce::MemoryOutputStream out;
    // GIF stores its numbers low byte first: 300 becomes 0x2c, 0x01.
    const auto put16 = [&out](int value)
    {
        out.writeByte((char)(value & 0xff));
        out.writeByte((char)((value >> 8) & 0xff));
    };
    out.write("GIF89a", 6);
    put16(picture.getWidth());
    put16(picture.getHeight());
    out.writeByte((char)0xf7); // global colour table of 256 entries
    out.writeByte(0);
    out.writeByte(0);
    auto palette = paletted.rgbPalette;
    // The header promises 256 entries whatever the picture uses, so the rest are filled with
    // black.
    palette.resize(256 * 3, 0);
    out.write(palette.data(), palette.size());
    // Starts the image block: placed at 0, 0 and as large as the screen. The zero flags after the
    // size mean no colour table of its own and no interlacing.
    out.writeByte(',');
    put16(0);
    put16(0);
    put16(picture.getWidth());
    put16(picture.getHeight());
    out.writeByte(0);
    out.writeByte(8); // minimum code size
    // The data travels in blocks led by their length in one byte: 600 bytes go out as 255, 255 and
    // 90.
    for (size_t i = 0; i < data.size(); i += 255)
    {
        const auto n = std::min<size_t>(255, data.size() - i);
        out.writeByte((char)n);
        out.write(data.data() + i, n);
    }
    // A block of length 0 ends the image data, and the semicolon ends the file.
    out.writeByte(0);
    out.writeByte(';');
    return file.replaceWithData(out.getData(), out.getDataSize());
}

} // namespace

juce::Image makeFlatPicture(int width, int height, juce::Colour colour, juce::Image::PixelFormat format)
{
    // Created uncleared and then filled completely. A format without alpha keeps only the colour's
    // RGB part.
    juce::Image picture(format, width, height, false);
    picture.clear(picture.getBounds(), colour);
    return picture;
}

juce::Image makeStripes(int width, int height, int stripeWidth, StripeDirection direction)
{
    return makePicture(width, height,
                       [=](int x, int y)
                       {
                           // Horizontal stripes run along x, so the row decides their colour. With
                           // a width of 4, rows 0 to 3 are black and 4 to 7 white. The width must
                           // not be 0.
                           const int along = direction == StripeDirection::horizontal ? y : x;
                           return (along / stripeWidth) % 2 == 0 ? juce::Colours::black
                                                                 : juce::Colours::white;
                       });
}

juce::Image makeStepEdge(int width, int height)
{
    return makeTwoColours(width, height, juce::Colours::black, juce::Colours::white);
}

juce::Image makeCheckerboard(int width, int height, int cellSize, juce::Colour first, juce::Colour second)
{
    // The cell in the top left corner takes the first colour, and its neighbours across an edge
    // take the second. The cell size must not be 0.
    return makePicture(width, height,
                       [=](int x, int y)
                       { return ((x / cellSize + y / cellSize) % 2 == 0) ? first : second; });
}

juce::Image makeTwoColours(int width, int height, juce::Colour left, juce::Colour right)
{
    // With an odd width the right side gets the extra column: 5 columns split into 2 and 3.
    return makePicture(width, height, [=](int x, int) { return x < width / 2 ? left : right; });
}

juce::Image makeColourfulGradient(int width, int height)
{
    return makePicture(width, height,
                       [=](int x, int y)
                       {
                           // Divided by the width and not by width - 1, so the hue stops short of
                           // 1, which would be the same red as 0.
                           const float hue = (float)x / (float)juce::jmax(1, width);
                           // Starts at 0.15 because at 0 the whole top row would be black,
                           // whatever its hue.
                           const float brightness = 0.15f + 0.85f * (float)y / (float)juce::jmax(1, height);
                           return juce::Colour::fromHSV(hue, 0.8f, brightness, 1.0f);
                       });
}

juce::Image enlargedIntoBlocks(const juce::Image& picture, int factor)
{
    // Integer division maps each factor by factor block to one source pixel, so edges stay sharp:
    // with a factor of 3, columns 3 to 5 show source column 1.
    juce::Image blocks(juce::Image::ARGB, picture.getWidth() * factor, picture.getHeight() * factor, false);
    for (int y = 0; y < blocks.getHeight(); ++y)
        for (int x = 0; x < blocks.getWidth(); ++x)
            blocks.setPixelAt(x, y, picture.getPixelAt(x / factor, y / factor));
    return blocks;
}

juce::Image makeAlphaGradient(int width, int height)
{
    const auto colours = makeColourfulGradient(width, height);
    return makePicture(width, height,
                       [&](int x, int y)
                       {
                           // Runs from 0 at the left edge to 255 at the right; 5 columns give 0,
                           // 63, 127, 191, 255. A single column gets 0, and jmax prevents the
                           // division by zero.
                           const auto alpha = (std::uint8_t)(255 * x / juce::jmax(1, width - 1));
                           return colours.getPixelAt(x, y).withAlpha(alpha);
                       });
}

const char* extensionOf(PictureFileKind kind)
{
    switch (kind)
    {
        case PictureFileKind::jpeg:
        case PictureFileKind::jpegProgressive:
            return ".jpg";
        case PictureFileKind::bmp:
            return ".bmp";
        case PictureFileKind::gif:
            return ".gif";
        case PictureFileKind::png:
        case PictureFileKind::pngGrey:
        case PictureFileKind::png16:
        case PictureFileKind::pngPaletted:
            // The PNG kinds share the return below the switch.
            break;
    }
    return ".png";
}

// The quality matters to the two JPEG kinds only. False means the file could not be written or,
// for the GIF and the paletted PNG, that the picture has too many colours.
bool writePictureFile(const juce::Image& picture, PictureFileKind kind, const juce::File& file,
                      int jpegQuality)
{
    switch (kind)
    {
        case PictureFileKind::png:
        {
            juce::PNGImageFormat png;
            return writeWithJuce(png, picture, file);
        }
        case PictureFileKind::jpeg:
        {
            juce::JPEGImageFormat jpeg;
            // JUCE takes the quality as a fraction, while libjpeg takes the percentage as it is.
            jpeg.setQuality((float)jpegQuality / 100.0f);
            return writeWithJuce(jpeg, picture, file);
        }
        case PictureFileKind::pngGrey:
            return writePngWithLibpng(picture, PngLayout::grey8, file);
        case PictureFileKind::png16:
            return writePngWithLibpng(picture, PngLayout::rgb16, file);
        case PictureFileKind::pngPaletted:
            return writePngWithLibpng(picture, PngLayout::paletted, file);
        case PictureFileKind::jpegProgressive:
            return writeProgressiveJpeg(picture, file, jpegQuality);
        case PictureFileKind::bmp:
        {
            const auto rgb = rgbBytes(picture);
            // stb reports failure as 0.
            return stbi_write_bmp(file.getFullPathName().toRawUTF8(), picture.getWidth(), picture.getHeight(),
                                  3, rgb.data()) != 0;
        }
        case PictureFileKind::gif:
            return writeGif(picture, file);
    }
    return false;
}

juce::File writePng(const juce::Image& picture, const juce::File& file)
{
    // A default File signals failure, so callers can test the result instead of a separate flag.
    return writePictureFile(picture, PictureFileKind::png, file) ? file : juce::File();
}

juce::File writePictureInto(const TempFolder& folder, const juce::Image& picture, PictureFileKind kind)
{
    // Adds a number, without brackets, when the name is taken, so several pictures can share a
    // folder. The name is reserved only once the file is written. The file goes when the
    // TempFolder does, so the folder must outlive its use.
    const auto file = folder.folder().getNonexistentChildFile("picture", extensionOf(kind), false);
    return writePictureFile(picture, kind, file) ? file : juce::File();
}

} // namespace quellora::testing
