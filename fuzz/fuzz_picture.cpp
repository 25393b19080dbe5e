// Arbitrary file bytes through the picture decoders and then through every analysis mode
// and the line-data step, as a dropped or restored file would go.
#include "FuzzSupport.h"
#include "analysis/AnalysisModes.h"
#include "analysis/ImageDecoding.h"

#include <cmath>

using namespace quellora;

namespace
{

// Pictures above this size are decoded but not analysed: the analyses' cost grows with the
// full picture, and a few giant headers would otherwise eat the run's time.
constexpr int maxAnalysedPixels = 4 * 1024 * 1024;

// Gathers the record's scalars, its per-line arrays and its feedback matrix into one yes or no; a
// single NaN or infinity is enough to fail it.
bool allFinite(const ImageAnalysisResult& r)
{
    auto finite = [](float v) { return std::isfinite(v); };
    for (float v : {r.overlayCentre, r.diffusion, r.hfDamping, r.lfDamping, r.modDepth, r.modRate,
                    r.stereoWidth, r.overlayScale})
        if (!finite(v))
            return false;
    // Listed by address, so the three arrays must share one type for the braced list to compile;
    // an array of another size needs its own loop, as the matrix has.
    for (const auto* array : {&r.lineDecayScale, &r.features, &r.lineLengthMs})
        for (float v : *array)
            if (!finite(v))
                return false;
    for (float v : r.feedbackMatrix)
        if (!finite(v))
            return false;
    return true;
}

// The multipliers wrap in eight bits, so column 7 has red 259 - 256 = 3. Two columns in three are
// half transparent; a picture one pixel wide is wholly opaque.
juce::Image makeSeedPicture(int width, int height)
{
    juce::Image picture(juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelAt(x, y,
                               juce::Colour((juce::uint8)(x * 37), (juce::uint8)(y * 53),
                                            (juce::uint8)((x ^ y) * 11),
                                            (juce::uint8)(x % 3 == 0 ? 255 : 128)));
    return picture;
}

juce::MemoryBlock encode(juce::ImageFileFormat& format, const juce::Image& picture)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream(picture, out);
    return out.getMemoryBlock();
}

// A bottom-up BMP with 24 or 32 bits per pixel, written field by field.
juce::MemoryBlock encodeBmp(const juce::Image& picture, int bitsPerPixel)
{
    const int w = picture.getWidth(), h = picture.getHeight(), bytesPerPixel = bitsPerPixel / 8;
    // BMP rows end on a four-byte boundary: 7 pixels at 24 bits take 21 bytes, rounded up to 24.
    // At 32 bits nothing is added.
    const int rowBytes = (w * bytesPerPixel + 3) & ~3;
    juce::MemoryOutputStream out;
    out.write("BM", 2);
    // Pixels start at byte 54, after a 14-byte file header and a 40-byte info header. writeInt and
    // writeShort are little-endian, as BMP requires.
    out.writeInt(54 + rowBytes * h);
    out.writeInt(0);
    out.writeInt(54);
    out.writeInt(40);
    out.writeInt(w);
    out.writeInt(h);
    out.writeShort(1);
    out.writeShort((short)bitsPerPixel);
    // The six fields that end the info header: only the second, the size of the pixel data, is
    // non-zero. A zero in the first means uncompressed.
    for (int i = 0; i < 6; ++i)
        out.writeInt(i == 1 ? rowBytes * h : 0);
    // The positive height written above declares the bottom row first, so the loop must run
    // upwards.
    for (int y = h - 1; y >= 0; --y)
    {
        int written = 0;
        for (int x = 0; x < w; ++x, written += bytesPerPixel)
        {
            const auto c = picture.getPixelAt(x, y);
            out.writeByte((char)c.getBlue());
            out.writeByte((char)c.getGreen());
            out.writeByte((char)c.getRed());
            if (bytesPerPixel == 4)
                out.writeByte((char)c.getAlpha());
        }
        for (; written < rowBytes; ++written)
            out.writeByte(0);
    }
    return out.getMemoryBlock();
}

void writePictureSeeds(const juce::File& folder)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    struct Size
    {
        int w, h;
    };
    // At 24 bits the widths 1, 7, 16, 33 and 2 need 1, 3, 0, 1 and 2 padding bytes, so each
    // possible row padding has a seed.
    for (const auto size : {Size{1, 1}, Size{7, 7}, Size{16, 16}, Size{33, 17}, Size{2, 40}})
    {
        const auto picture = makeSeedPicture(size.w, size.h);
        const auto name = juce::String(size.w) + "x" + juce::String(size.h);
        for (const auto& [suffix, block] :
             {std::pair{".png", encode(png, picture)}, std::pair{".jpg", encode(jpeg, picture)},
              std::pair{"-24.bmp", encodeBmp(picture, 24)}, std::pair{"-32.bmp", encodeBmp(picture, 32)}})
            fuzz::writeSeed(folder, name + suffix, block.getData(), block.getSize());
    }
    // The smallest GIF: one transparent pixel.
    const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                 0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                                 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    fuzz::writeSeed(folder, "1x1.gif", gif, sizeof(gif));
}

} // namespace

// JUCE comes up before the seeds, because writing them already draws and encodes images.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::bringUpJuce();
    fuzz::writeSeedsIfAsked(writePictureSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto picture = decodeImageData(data, size);
    if (!picture.isValid())
        return 0;
    // Widened to 64 bits before multiplying, so a huge width and height cannot wrap round to a
    // small area and pass.
    if (picture.getWidth() <= 0 || picture.getHeight() <= 0 ||
        (juce::int64)picture.getWidth() * picture.getHeight() > maxDecodedPixels)
        fuzz::fault();
    // 2048 x 2048 is exactly the limit and is still analysed.
    if (picture.getWidth() * picture.getHeight() > maxAnalysedPixels)
        return 0;

    // The analyser works on a private ARGB copy; so does this.
    const auto argb = picture.convertedToFormat(juce::Image::ARGB).createCopy();
    // Each mode starts from the same picture with a new record. deriveLineData must follow
    // analyseMode, since it works from the features found there.
    for (int mode = 0; mode < numAnalysisModes; ++mode)
    {
        auto record = analyseMode(mode, argb, ExitCheck{});
        deriveLineData(argb, record);
        // A non-finite value here would travel into the reverb's settings.
        if (!allFinite(record))
            fuzz::fault();
        // Both ends, 0.5 and 1.5, are allowed. NaN would slip through these comparisons, so
        // allFinite has to run first.
        for (float scale : record.lineDecayScale)
            if (record.hasLineData && (scale < 0.5f || scale > 1.5f))
                fuzz::fault();
    }
    return 0;
}
