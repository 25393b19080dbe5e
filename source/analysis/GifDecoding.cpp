// GIFs are walked block by block before stb decodes the first frame: stb paints whatever a
// short file lacks in the background colour, so a cut file would pass for a picture.
#include "analysis/ImageFormats.h"

#include <vector>

namespace quellora::imageformats
{

namespace
{

// Skips a run of data sub-blocks, up to and including the empty one that ends it.
bool skipSubBlocks(const juce::uint8* bytes, size_t numBytes, size_t& at)
{
    for (;;)
    {
        if (at >= numBytes)
            return false;
        const size_t length = bytes[at++];
        if (length == 0)
            return true;
        if (length > numBytes - at)
            return false;
        at += length;
    }
}

// Counts the pixels the first frame's LZW data codes for, without storing them: the data
// must reach the frame's size before it ends.
bool lzwCoversFrame(const juce::uint8* bytes, size_t numBytes, size_t at, int minCodeSize,
                    juce::uint64 framePixels)
{
    const int clear = 1 << minCodeSize, end = clear + 1;
    int codeSize = minCodeSize + 1, next = end + 1;
    int previous = -1;
    // Length of the string each code stands for.
    std::vector<juce::uint32> lengths(4096, 1);
    juce::uint64 pixels = 0;
    juce::uint32 bits = 0;
    int bitCount = 0;
    size_t blockLeft = 0;
    for (;;)
    {
        while (bitCount < codeSize)
        {
            if (blockLeft == 0)
            {
                if (at >= numBytes || bytes[at] == 0)
                    return pixels >= framePixels;
                blockLeft = bytes[at++];
            }
            bits |= (juce::uint32)bytes[at++] << bitCount;
            bitCount += 8;
            --blockLeft;
        }
        const int code = (int)(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;

        if (code == clear)
        {
            codeSize = minCodeSize + 1;
            next = end + 1;
            previous = -1;
            continue;
        }
        if (code == end)
            return pixels >= framePixels;
        if (code > next || (code == next && previous < 0))
            return false;
        if (previous >= 0 && next < 4096)
        {
            lengths[(size_t)next] = lengths[(size_t)previous] + 1;
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        pixels += code < clear ? 1 : lengths[(size_t)code];
        if (pixels >= framePixels)
            return true;
        previous = code;
    }
}

} // namespace

juce::Image decodeGif(const juce::uint8* bytes, size_t numBytes, juce::String& whyNot)
{
    if (numBytes < 13)
    {
        whyNot = "truncated GIF";
        return {};
    }
    const auto width = readLittleEndian(bytes + 6, 2), height = readLittleEndian(bytes + 8, 2);
    if (!isAcceptableSize(width, height))
    {
        whyNot = sizeRefusal(width, height);
        return {};
    }
    size_t at = 13;
    if ((bytes[10] & 0x80) != 0)
        at += 3u << ((bytes[10] & 7) + 1);

    for (;;)
    {
        if (at >= numBytes)
        {
            whyNot = "truncated GIF";
            return {};
        }
        const auto introducer = bytes[at++];
        if (introducer == 0x21) // extension: a label, then sub-blocks
        {
            ++at;
            if (!skipSubBlocks(bytes, numBytes, at))
            {
                whyNot = "truncated GIF";
                return {};
            }
            continue;
        }
        if (introducer == 0x3b)
        {
            whyNot = "GIF holds no picture";
            return {};
        }
        if (introducer != 0x2c)
        {
            whyNot = "damaged GIF";
            return {};
        }
        if (numBytes - at < 10)
        {
            whyNot = "truncated GIF";
            return {};
        }
        const auto frameWidth = readLittleEndian(bytes + at + 4, 2);
        const auto frameHeight = readLittleEndian(bytes + at + 6, 2);
        const auto flags = bytes[at + 8];
        at += 9;
        if ((flags & 0x80) != 0)
            at += 3u << ((flags & 7) + 1);
        if (at >= numBytes)
        {
            whyNot = "truncated GIF";
            return {};
        }
        const int minCodeSize = bytes[at++];
        const auto dataStart = at;
        if (!skipSubBlocks(bytes, numBytes, at))
        {
            whyNot = "truncated GIF";
            return {};
        }
        if (minCodeSize < 1 || minCodeSize > 11 ||
            !lzwCoversFrame(bytes, numBytes, dataStart, minCodeSize, (juce::uint64)frameWidth * frameHeight))
        {
            whyNot = "damaged GIF: its first frame's data ends early";
            return {};
        }
        break;
    }
    return decodeWithStb(bytes, numBytes, (int)width, (int)height, "damaged GIF", whyNot);
}

} // namespace quellora::imageformats
