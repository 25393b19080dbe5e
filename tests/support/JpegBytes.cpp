/*
 * Compresses rows supplied by a callback into a JPEG held in memory, taking libjpeg through its
 * required order of create, destination, defaults, start, scanlines and finish.
 */
#include "support/JpegBytes.h"

#include <cstdlib>
#include <vector>

namespace quellora::testing
{

juce::MemoryBlock encodeJpeg(int width, int height, int components, J_COLOR_SPACE colourSpace,
                             const std::function<void(jpeg_compress_struct&)>& configure,
                             const std::function<void(int y, JSAMPLE* row)>& fillRow)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = (JDIMENSION)width;
    info.image_height = (JDIMENSION)height;
    info.input_components = components;
    info.in_color_space = colourSpace;
    jpeg_set_defaults(&info);
    // Has to come after the defaults, which would overwrite its changes, and before the start,
    // which fixes the settings. An empty function is skipped.
    if (configure)
        configure(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row((size_t)width * (size_t)components);
    while (info.next_scanline < info.image_height)
    {
        fillRow((int)info.next_scanline, row.data());
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // libjpeg allocated the buffer and leaves it to the caller, so the bytes are copied before it
    // is freed.
    juce::MemoryBlock block(buffer, size);
    std::free(buffer);
    return block;
}

} // namespace quellora::testing
