/*
 * Keeps named text values in one XML file and caches none of them: a lookup reads and parses the
 * whole file, and a store reads it, changes one value and writes the whole text back. A change
 * made by another instance is therefore seen at the next call. Parsing and formatting are static
 * and work on plain bytes, apart from the file access around them.
 */
#include "gui/UserSettings.h"

#include "core/AtomicFileWriter.h"
#include "core/RegularFile.h"
#include "plugin/StateCodec.h"

namespace quellora
{

namespace
{
const char* const rootTag = "PROPERTIES";
} // namespace

UserSettings::UserSettings(juce::File settingsFile) : file(std::move(settingsFile)) {}

UserSettings UserSettings::forThisUser()
{
    return UserSettings(juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                            .getChildFile("Quellora")
                            .getChildFile("Quellora.settings"));
}

juce::PropertySet UserSettings::readValues(const void* data, size_t numBytes)
{
    juce::PropertySet values;
    // Checked here as well as in read(), because callers can pass bytes that did not come from the
    // file. Exactly 65536 bytes still pass.
    if (numBytes > maxFileBytes)
        return values;
    // The saved state's flat reader: no general XML parser, so no DOCTYPE, entity or nesting.
    juce::String whyNot;
    const auto tree = readFlatXml(static_cast<const char*>(data), numBytes, whyNot);
    // An invalid tree matches no type, so this one test turns away both a tree that holds nothing
    // and one with another root.
    if (!tree.hasType(rootTag))
        return values;
    // Children of another type or without a name are skipped singly. A missing val becomes empty
    // text, and of two entries with the same name the later one wins.
    for (const auto& value : tree)
        if (value.hasType("VALUE") && value.hasProperty("name"))
            values.setValue(value["name"].toString(), value["val"].toString());
    return values;
}

std::string UserSettings::writeValues(const juce::PropertySet& values)
{
    return values.createXml(rootTag)->toString().toStdString();
}

juce::PropertySet UserSettings::read() const
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || readRegularFile(file, (juce::int64)maxFileBytes, bytes).failed())
        return {};
    return readValues(bytes.getData(), bytes.getSize());
}

juce::String UserSettings::get(const juce::String& key) const
{
    return read().getValue(key);
}

juce::Result UserSettings::set(const juce::String& key, const juce::String& value)
{
    // Starting from the file's current values is what keeps the other keys, as the write below
    // replaces the whole file.
    auto values = read();
    values.setValue(key, value);

    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return folder;
    const auto text = writeValues(values);
    return AtomicFileWriter::writeFile(file, text.data(), text.size());
}

} // namespace quellora
