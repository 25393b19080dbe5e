#pragma once

#include "plugin/Parameters.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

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

// Reads UTF-8 text in that same flat shape (one root element with attributes, inside it only
// attribute-only elements) by the same reader, for the other small files the product reads
// back; anything else gives an invalid tree and the reason in whyNot.
juce::ValueTree readFlatXml(const char* text, size_t length, juce::String& whyNot);

// Writes the tree as a state block in that same shape (the framework's binary XML wrapping of
// one line of XML), which readStateBlock reads back as the same tree.
void writeStateBlock(const juce::ValueTree& state, juce::MemoryBlock& destination);

// True when a value from a state reads as a finite number: a damaged state may carry values
// that read as NaN or infinity, which no range clamps, or numbers too long for JUCE to read safely.
bool readsAsFiniteNumber(const juce::var& value);

// The values a state's "PARAM" children give for known parameters, in the parameters' own
// units, leaving out every value that does not read as a finite number.
std::vector<ParameterValue> parameterValuesIn(const juce::ValueTree& state);

// The root attribute that names the preset the values came from; absent in older states.
inline const juce::Identifier presetNameAttribute{"presetName"};

} // namespace quellora
