#pragma once

#include <cstddef>

namespace quellora
{

// Containers nested deeper than this are refused: a version document nests two levels.
inline constexpr int maxJsonDepth = 32;

// True when the text is exactly one JSON value by the standard grammar (RFC 8259), with no
// more than maxJsonDepth nested arrays and objects. JUCE's reader takes any character after
// a '-' as a digit and overflows on what follows, and recurses once per level, so text from
// a server is checked here, without recursion, before JUCE reads it.
bool isStrictJson(const char* text, size_t numBytes) noexcept;

} // namespace quellora
