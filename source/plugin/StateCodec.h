#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace quellora
{

// A saved state is a few kilobytes; anything larger is not one of ours.
inline constexpr size_t maxStateBytes = 1024 * 1024;

// Reads a state block as the plug-in writes it (JUCE's binary XML wrapping around one root
// element with one attribute-only element per parameter) into the tree it was saved from.
// A saved state travels inside projects people send each other, so the block is untrusted:
// it is read by a small reader of that flat shape only, never by a general XML parser, and
// anything else (nesting, text, comments, DOCTYPEs, entities beyond the predefined ones,
// ill-formed UTF-8, a block naming none of our parameters) gives an invalid tree and the
// reason in whyNot.
juce::ValueTree readStateBlock(const void* data, size_t numBytes, juce::String& whyNot);

// Writes the tree as a state block in that same shape (the framework's binary XML wrapping of
// one line of XML), which readStateBlock reads back as the same tree.
void writeStateBlock(const juce::ValueTree& state, juce::MemoryBlock& destination);

} // namespace quellora
