#include "gui/UserSettings.h"

#include "core/AtomicFileWriter.h"
#include "core/RegularFile.h"
#include "core/Utf8Text.h"

namespace quellora
{

namespace
{
// A handful of values take a few hundred bytes.
constexpr juce::int64 maxSettingsBytes = 64 * 1024;
const char* const rootTag = "PROPERTIES";
} // namespace

UserSettings::UserSettings(juce::File settingsFile) : file(std::move(settingsFile)) {}

UserSettings UserSettings::forThisUser()
{
    return UserSettings(juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                            .getChildFile("Quellora")
                            .getChildFile("Quellora.settings"));
}

juce::PropertySet UserSettings::read() const
{
    juce::PropertySet values;
    if (!file.existsAsFile())
        return values;

    juce::MemoryBlock bytes;
    if (readRegularFile(file, maxSettingsBytes, bytes).failed())
        return values;
    const auto text = decodeUtf8Text(bytes.getData(), bytes.getSize());
    if (!text.has_value() || text->contains("<!"))
        return values;
    if (const auto xml = juce::parseXMLIfTagMatches(*text, rootTag))
        values.restoreFromXml(*xml);
    return values;
}

juce::String UserSettings::get(const juce::String& key) const
{
    return read().getValue(key);
}

juce::Result UserSettings::set(const juce::String& key, const juce::String& value)
{
    auto values = read();
    values.setValue(key, value);

    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return folder;
    const auto text = values.createXml(rootTag)->toString().toStdString();
    return AtomicFileWriter::writeFile(file, text.data(), text.size());
}

} // namespace quellora
