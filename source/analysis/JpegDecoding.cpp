#include "analysis/ImageFormats.h"

#include "analysis/DecodedImage.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <vector>

namespace quellora::imageformats
{

namespace
{

// Real progressive files have a dozen scans; each scan is a pass over the whole picture, so
// a file of thousands of empty scans would keep the decoder busy for minutes.
constexpr int maxJpegScans = 1000;

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// into the decoder's frame. Damaged or missing scan data are only warnings to libjpeg, which
// then fills in grey; such a file is refused like any that does not decode.
struct JpegErrors
{
    jpeg_error_mgr manager;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    bool damaged, truncated, tooManyScans;
};

JpegErrors& errorsOf(j_common_ptr info)
{
    return *reinterpret_cast<JpegErrors*>(info->err);
}

void jpegErrorExit(j_common_ptr info)
{
    std::longjmp(errorsOf(info).jump, 1);
}

void jpegEmitMessage(j_common_ptr info, int level)
{
    auto& errors = errorsOf(info);
    if (level >= 0)
        return;
    const auto code = errors.manager.msg_code;
    if (code == JWRN_JPEG_EOF)
        errors.truncated = errors.damaged = true;
    if (code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE || code == JWRN_MUST_RESYNC)
        errors.damaged = true;
}

void jpegSilence(j_common_ptr) {}

void jpegProgress(j_common_ptr info)
{
    if (!info->is_decompressor)
        return;
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > maxJpegScans)
    {
        errorsOf(info).tooManyScans = true;
        jpegErrorExit(info);
    }
}

// What the coefficient buffers of a multi-scan file need for the declared size, with room
// for the decoder's other tables; libjpeg refuses to go beyond it.
long jpegMemoryBudget(const jpeg_decompress_struct& info)
{
    juce::uint64 bytes = 64 * 1024 * 1024;
    for (int i = 0; i < info.num_components; ++i)
    {
        const auto& c = info.comp_info[i];
        const auto roundUp = [](juce::uint64 v, juce::uint64 m) { return m > 0 ? (v + m - 1) / m * m : v; };
        bytes += roundUp(c.width_in_blocks, (juce::uint64)c.h_samp_factor) *
                 roundUp(c.height_in_blocks, (juce::uint64)c.v_samp_factor) * sizeof(JBLOCK);
    }
    return (long)juce::jmin(bytes, (juce::uint64)0x7fffffff);
}

// The byte order of JUCE's ARGB pixels on this platform, as one of libjpeg-turbo's extended
// colour spaces: libjpeg then writes rows straight into the image, its alpha bytes opaque.
constexpr J_COLOR_SPACE argbColourSpace()
{
    using Pixel = juce::PixelARGB;
    if (Pixel::indexA == 3)
        return Pixel::indexR == 2 ? JCS_EXT_BGRA : JCS_EXT_RGBA;
    return Pixel::indexR == 1 ? JCS_EXT_ARGB : JCS_EXT_ABGR;
}

constexpr int argbBytes = 4;

struct JpegReader
{
    const juce::uint8* bytes = nullptr;
    size_t numBytes = 0;
    bool cmyk = false;
    juce::String whyNot;
};

// Where the decoded rows go: the image's own rows, and for CMYK a row of samples that is then
// converted into them.
struct JpegRows
{
    juce::uint8* first = nullptr;
    std::ptrdiff_t stride = 0;
    juce::uint8* cmykRow = nullptr;
    bool adobeInverted = false;
};

// No C++ object lives in this frame: libjpeg leaves it by longjmp.
bool startJpeg(JpegReader& reader, jpeg_decompress_struct& info, JpegErrors& errors)
{
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reader.bytes, (unsigned long)reader.numBytes);
    jpeg_read_header(&info, TRUE);
    if (!isAcceptableSize(info.image_width, info.image_height))
    {
        reader.whyNot = sizeRefusal(info.image_width, info.image_height);
        return false;
    }
    // Printing files are often CMYK (or YCCK, which libjpeg turns into CMYK); those are
    // converted to RGB here, everything else by libjpeg.
    reader.cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = reader.cmyk ? JCS_CMYK : argbColourSpace();
    info.mem->max_memory_to_use = jpegMemoryBudget(info);
    info.progress = &errors.progress;
    jpeg_start_decompress(&info);
    if (info.output_components != argbBytes || !isAcceptableSize(info.output_width, info.output_height))
    {
        reader.whyNot = "JPEG colour format is not supported";
        return false;
    }
    return true;
}

// Adobe's applications write CMYK inverted (0 is full ink), and every reader follows them
// whenever the Adobe marker is present.
juce::Colour colourFromCmyk(const juce::uint8* p, bool inverted)
{
    auto ink = [inverted](juce::uint8 v) { return inverted ? 255 - v : (int)v; };
    const int k = 255 - ink(p[3]);
    auto channel = [k](int inkAmount) { return (juce::uint8)(((255 - inkAmount) * k + 127) / 255); };
    return juce::Colour(channel(ink(p[0])), channel(ink(p[1])), channel(ink(p[2])));
}

void convertCmykRow(const juce::uint8* cmyk, juce::uint8* argb, JDIMENSION width, bool inverted)
{
    auto* pixels = reinterpret_cast<juce::PixelARGB*>(argb);
    for (JDIMENSION x = 0; x < width; ++x)
        pixels[x] = colourFromCmyk(cmyk + (size_t)x * argbBytes, inverted).getPixelARGB();
}

// No C++ object lives in this frame: libjpeg leaves it by longjmp.
bool readJpegRows(jpeg_decompress_struct& info, JpegErrors& errors, const JpegRows& rows)
{
    if (setjmp(errors.jump) != 0)
        return false;
    while (info.output_scanline < info.output_height && !errors.damaged)
    {
        auto* line = rows.first + (std::ptrdiff_t)info.output_scanline * rows.stride;
        JSAMPROW row = rows.cmykRow != nullptr ? rows.cmykRow : line;
        if (jpeg_read_scanlines(&info, &row, 1) == 1 && rows.cmykRow != nullptr)
            convertCmykRow(rows.cmykRow, line, info.output_width, rows.adobeInverted);
    }
    if (errors.damaged)
        return false;
    // Every row is in; what follows the last scan does not matter.
    jpeg_finish_decompress(&info);
    return true;
}

juce::Image readJpeg(JpegReader& reader, jpeg_decompress_struct& info, JpegErrors& errors)
{
    if (!startJpeg(reader, info, errors))
        return {};
    auto image = makeDecodedImage((int)info.output_width, (int)info.output_height, reader.whyNot);
    if (!image.isValid())
        return {};
    std::vector<juce::uint8> cmykRow(reader.cmyk ? (size_t)info.output_width * argbBytes : 0);
    bool complete = false;
    {
        const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
        const JpegRows rows{bitmap.getLinePointer(0), bitmap.lineStride,
                            reader.cmyk ? cmykRow.data() : nullptr, info.saw_Adobe_marker != 0};
        complete = readJpegRows(info, errors, rows);
    }
    return complete ? image : juce::Image();
}

} // namespace

// JUCE's JPEG reader lets libjpeg run on after a fatal error; read through libjpeg directly.
juce::Image decodeJpeg(const juce::uint8* bytes, size_t numBytes, juce::String& whyNot)
{
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.emit_message = jpegEmitMessage;
    errors.manager.output_message = jpegSilence;
    errors.progress.progress_monitor = jpegProgress;

    JpegReader reader;
    reader.bytes = bytes;
    reader.numBytes = numBytes;
    juce::Image image;
    try
    {
        image = readJpeg(reader, info, errors);
    }
    catch (const std::bad_alloc&)
    {
        reader.whyNot = notEnoughMemory;
    }
    jpeg_destroy_decompress(&info);
    if (image.isValid())
        return image;

    if (errors.tooManyScans)
        whyNot = "JPEG has more than " + juce::String(maxJpegScans) + " scans";
    else if (reader.whyNot.isNotEmpty())
        whyNot = reader.whyNot;
    else if (errors.truncated || errors.manager.msg_code == JERR_INPUT_EOF)
        whyNot = "truncated JPEG";
    else
        whyNot = "damaged JPEG";
    return {};
}

} // namespace quellora::imageformats
