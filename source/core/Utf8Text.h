#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <limits>
#include <optional>

namespace quellora
{

// True when the bytes are well-formed UTF-8 as Unicode defines it: no overlong forms (a NUL
// in two bytes is one), no surrogates, nothing above U+10FFFF, no sequence cut short. JUCE's
// own check lets overlong forms through and then sizes its strings by a different count,
// which writes past the end of the string.
inline bool isWellFormedUtf8(const char* text, size_t numBytes) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + numBytes;
    const auto isContinuation = [](unsigned char c) { return c >= 0x80 && c <= 0xbf; };
    while (p < end)
    {
        const unsigned char c = *p;
        if (c < 0x80)
        {
            ++p;
            continue;
        }
        // The allowed range of the second byte depends on the first; the rest are plain
        // continuation bytes.
        int length = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (c >= 0xc2 && c <= 0xdf)
            length = 2;
        else if (c >= 0xe0 && c <= 0xef)
        {
            length = 3;
            low = c == 0xe0 ? 0xa0 : 0x80;
            high = c == 0xed ? 0x9f : 0xbf;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            length = 4;
            low = c == 0xf0 ? 0x90 : 0x80;
            high = c == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i)
            if (!isContinuation(p[i]))
                return false;
        p += length;
    }
    return true;
}

// Bytes from outside (a host's state block, a web server's reply) as text. The text ends at
// the first zero byte, and anything that is not well-formed UTF-8 up to there gives no text
// at all.
inline std::optional<juce::String> decodeUtf8Text(const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return juce::String();
    const auto* bytes = static_cast<const char*>(data);
    const auto* end = static_cast<const char*>(std::memchr(bytes, 0, numBytes));
    const auto length = juce::jmin((size_t)(end != nullptr ? end - bytes : (std::ptrdiff_t)numBytes),
                                   (size_t)std::numeric_limits<int>::max());
    if (!isWellFormedUtf8(bytes, length))
        return std::nullopt;
    return juce::String::fromUTF8(bytes, (int)length);
}

// The text without control characters (below U+0020, and DEL), at most maxLength characters
// of it: a name from outside shown on one line or used in a file name.
inline juce::String printableText(const juce::String& text, int maxLength)
{
    juce::String kept;
    for (auto p = text.getCharPointer(); !p.isEmpty() && kept.length() < maxLength; ++p)
        if (*p >= 0x20 && *p != 0x7f)
            kept += *p;
    return kept;
}

} // namespace quellora
