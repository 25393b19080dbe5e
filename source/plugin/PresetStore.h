#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace quellora
{

// The user's presets: one file per preset in a folder of the user's application data, each
// holding a state block exactly as the plug-in saves one in a host project. The folder is the
// user's, but anything may land in it, so every file is read as a hostile state: through the
// state reader, bounded in size, and a listing examines a bounded number of entries.
class PresetStore
{
public:
    static constexpr const char* extension = ".qpreset";
    // A state block with the longest picture path is a few kilobytes.
    static constexpr juce::int64 maxFileBytes = 64 * 1024;
    static constexpr int maxEntriesExamined = 1000;
    static constexpr int maxListed = 200;
    static constexpr int maxNameLength = 64;

    // <application data>/Quellora/Presets: ~/.config on Linux, %APPDATA% on Windows,
    // ~/Library on macOS.
    static juce::File defaultFolder();

    explicit PresetStore(juce::File folder = defaultFolder()) : folder(std::move(folder)) {}

    const juce::File& getFolder() const noexcept { return folder; }
    void setFolder(const juce::File& newFolder) { folder = newFolder; }

    struct UserPreset
    {
        juce::String name; // the file's name without its extension
        juce::File file;
    };
    struct Listing
    {
        std::vector<UserPreset> presets; // by name, in natural order
        juce::StringArray skipped;       // names of preset files that hold no state
        bool cutShort = false;           // more files than are listed
    };
    Listing list() const;

    // The state a preset file holds, or an invalid tree and the reason.
    juce::ValueTree read(const juce::File& file, juce::String& whyNot) const;

    // Writes a state block as the preset of that name, replacing one of the same name. The
    // name is cut down to what every file system takes; cleanName tells what remains.
    juce::Result write(const juce::String& name, const juce::MemoryBlock& state) const;
    static juce::String cleanName(const juce::String& name);

private:
    juce::File folder;
};

} // namespace quellora
