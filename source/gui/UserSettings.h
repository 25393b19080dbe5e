#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace quellora
{

// What the editor keeps for the user rather than for a project (the window's size): named
// text values in one small file, in juce::PropertiesFile's XML shape. Anything may have been
// written there, so the file is read as untrusted: one that is not a regular file of at most
// 64 KiB of well-formed UTF-8 holding that flat shape reads as holding nothing, and markup
// beginning "<!" is refused (JUCE's XML reader would open a file a DOCTYPE names, and
// /dev/zero never ends). Writes keep the other values and go through AtomicFileWriter.
class UserSettings
{
public:
    explicit UserSettings(juce::File settingsFile);

    // Quellora.settings in a Quellora folder in the user's application-data folder.
    static UserSettings forThisUser();

    // The stored value, or an empty text when there is none or the file is unreadable.
    juce::String get(const juce::String& key) const;

    // Stores the value, creating the folder when needed.
    juce::Result set(const juce::String& key, const juce::String& value);

    const juce::File& getFile() const noexcept { return file; }

private:
    juce::PropertySet read() const;

    juce::File file;
};

} // namespace quellora
