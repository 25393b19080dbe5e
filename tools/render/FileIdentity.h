#pragma once

#include <juce_core/juce_core.h>

namespace quellora
{

// Which file a path leads to, whatever its spelling: links, "..", a second name for a folder.
// An existing path is its device and file number; one that does not exist yet is its nearest
// existing folder's identity and the rest of the path from there. Where the system says
// nothing, the canonical path stands in.
class FileIdentity
{
public:
    explicit FileIdentity(const juce::File& file);

    bool operator==(const FileIdentity& other) const noexcept
    {
        return device == other.device && index == other.index && rest == other.rest;
    }
    bool operator!=(const FileIdentity& other) const noexcept { return !(*this == other); }

private:
    juce::uint64 device = 0, index = 0;
    juce::String rest;
};

} // namespace quellora
