#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <limits>
#include <optional>

namespace quellora
{

// Bytes from outside (a host's state block, a web server's reply) as text. JUCE's UTF-8
// strings trust their bytes and read past the end of a damaged multi-byte sequence, so the
// bytes are checked first: the text ends at the first zero byte, and anything that is not
// valid UTF-8 up to there gives no text at all.
inline std::optional<juce::String> decodeUtf8Text(const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return juce::String();
    const auto* bytes = static_cast<const char*>(data);
    const auto* end = static_cast<const char*>(std::memchr(bytes, 0, numBytes));
    const auto length = (int)juce::jmin((size_t)(end != nullptr ? end - bytes : (std::ptrdiff_t)numBytes),
                                        (size_t)std::numeric_limits<int>::max());
    if (!juce::CharPointer_UTF8::isValidString(bytes, length))
        return std::nullopt;
    return juce::String::fromUTF8(bytes, length);
}

} // namespace quellora
