#pragma once

#include <juce_core/juce_core.h>

namespace quellora
{

// Files from outside (a picture a project names, a state someone sent, an input on the
// command line) are read only when they are regular files: a FIFO would block for ever and
// a device such as /dev/zero never ends. The size is checked before any byte is read, and
// no more than that size is read.

// True when the path names a regular file (after following links), not a folder, pipe,
// socket or device.
bool isRegularFile(const juce::File& file);

// Reads the whole file into contents. Fails, with a message that names the file and the
// reason, for anything that is not a regular file or holds more than maxBytes.
juce::Result readRegularFile(const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& contents);

} // namespace quellora
