/*
 * Builds ARGB images whose rows lie in one block of memory allocated here, which on Linux can be
 * backed by huge pages. makeDecodedImage creates a DecodedPixelData, which owns its PixelMemory,
 * and gives it up if the allocation failed. Readers and writers then reach the rows through
 * initialiseBitmapData, whose pointers lead straight into that block and hold only while the pixel
 * data lives.
 */
#include "analysis/DecodedImage.h"

#include <cstdlib>
#include <cstring>

#if JUCE_LINUX
#include <sys/mman.h>
#endif

namespace quellora
{
namespace
{

constexpr int argbPixelBytes = 4;

// Memory for the rows, aligned to the huge-page size where the kernel offers huge pages.
class PixelMemory
{
public:
    explicit PixelMemory(size_t bytes)
    {
#if JUCE_LINUX
        constexpr size_t hugePage = 2 * 1024 * 1024;
        if (bytes >= hugePage)
        {
            // aligned_alloc wants a size that is a multiple of the alignment, so 5 MB becomes 6
            // MB.
            const auto rounded = (bytes + hugePage - 1) / hugePage * hugePage;
            data = static_cast<juce::uint8*>(std::aligned_alloc(hugePage, rounded));
            // This is only a hint: if the kernel declines, the memory works with small pages, so
            // the result is not needed.
            if (data != nullptr)
                madvise(data, rounded, MADV_HUGEPAGE);
            return;
        }
#endif
        data = static_cast<juce::uint8*>(std::malloc(bytes));
    }
    ~PixelMemory()
    {
        // free takes memory from malloc and aligned_alloc alike, and does nothing on null.
        std::free(data);
    }
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;

    juce::uint8* data = nullptr;
};

class DecodedPixelData : public juce::ImagePixelData
{
public:
    DecodedPixelData(int w, int h)
        : juce::ImagePixelData(juce::Image::ARGB, w, h), lineStride((size_t)w * argbPixelBytes),
          memory(lineStride * (size_t)h)
    {
    }

    bool isAllocated() const { return memory.data != nullptr; }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(*this));
    }

    void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (size_t)x * argbPixelBytes + (size_t)y * lineStride;
        bitmap.data = memory.data + offset;
        // The bytes from pixel (x, y) to the end of the whole block, not just of the requested
        // area.
        bitmap.size = (size_t)height * lineStride - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = (int)lineStride;
        bitmap.pixelStride = argbPixelBytes;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        juce::String ignored;
        auto copy = makeDecodedImage(width, height, ignored);
        // When the block cannot be had, the copy falls back to JUCE's own software image, whose
        // line stride may differ; hence the copying row by row.
        if (!copy.isValid())
            copy = juce::Image(juce::SoftwareImageType().create(pixelFormat, width, height, false));
        const juce::Image::BitmapData target(copy, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            std::memcpy(target.getLinePointer(y), memory.data + (size_t)y * lineStride, lineStride);
        return copy.getPixelData();
    }

    std::unique_ptr<juce::ImageType> createType() const override
    {
        return std::make_unique<juce::SoftwareImageType>();
    }

private:
    // Must stay declared before memory, whose initialiser multiplies it by the height.
    const size_t lineStride;
    PixelMemory memory;
};

} // namespace

juce::Image makeDecodedImage(int width, int height, juce::String& whyNot)
{
    juce::ImagePixelData::Ptr pixels =
        width > 0 && height > 0 ? new DecodedPixelData(width, height) : nullptr;
    if (pixels == nullptr || !static_cast<DecodedPixelData*>(pixels.get())->isAllocated())
    {
        whyNot = notEnoughMemory;
        return {};
    }
    return juce::Image(pixels);
}

} // namespace quellora
