#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <string>

namespace quellora
{

// What the editor keeps for the user rather than for a project (the window's size): named
// text values in one small file, in juce::PropertiesFile's XML shape. Anything may have been
// written there, so the file is read as untrusted: one that is not a regular file of at most
// 64 KiB of well-formed UTF-8 holding that flat shape reads as holding nothing. It is read by
// the saved state's flat reader, not JUCE's XML parser (which would open a file a DOCTYPE
// names, /dev/zero among them, and recurses once per nested element). Writes keep the other
// values and go through AtomicFileWriter.
class UserSettings
{
public:
    // A handful of values take a few hundred bytes.
    static constexpr size_t maxFileBytes = 64 * 1024;

    explicit UserSettings(juce::File settingsFile);

    // Quellora.settings in a Quellora folder in the user's application-data folder.
    static UserSettings forThisUser();

    // The stored value, or an empty text when there is none or the file is unreadable.
    juce::String get(const juce::String& key) const;

    // Stores the value, creating the folder when needed.
    juce::Result set(const juce::String& key, const juce::String& value);

    const juce::File& getFile() const noexcept { return file; }

    // The values in a settings file's bytes (nothing for bytes that do not hold the shape
    // above), and the bytes that hold the values.
    static juce::PropertySet readValues(const void* data, size_t numBytes);
    static std::string writeValues(const juce::PropertySet& values);

private:
    juce::PropertySet read() const;

    juce::File file;
};

} // namespace quellora
