/*
 * Keeps presets as files in one folder: a name is turned into a file name, a state block is
 * written under it, and a listing reads the folder back. The listing opens each candidate it
 * reaches through read, so a file appears as a preset only if its state block parses. Failures
 * come back as results, reasons or skipped names.
 */
#include "plugin/PresetStore.h"

#include "core/AtomicFileWriter.h"
#include "core/RegularFile.h"
#include "core/Utf8Text.h"
#include "plugin/StateCodec.h"

#include <algorithm>

namespace quellora
{

juce::File PresetStore::defaultFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Quellora")
        .getChildFile("Presets");
}

juce::String PresetStore::cleanName(const juce::String& name)
{
    // Dots in front would hide the file (and the writer's temporaries start with one); Windows
    // keeps the device names for itself in any folder.
    auto clean = juce::File::createLegalFileName(printableText(name, 4 * maxNameLength)).trim();
    clean = clean.trimCharactersAtStart(". ").substring(0, maxNameLength).trim();
    static const juce::StringArray deviceNames{"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                               "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                               "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    // Compares only the part before the first dot, ignoring case, so con.old is refused as CON;
    // the empty name makes write fail.
    if (deviceNames.contains(clean.upToFirstOccurrenceOf(".", false, false).trim(), true))
        return {};
    return clean;
}

juce::ValueTree PresetStore::read(const juce::File& file, juce::String& whyNot) const
{
    juce::MemoryBlock block;
    if (auto result = readRegularFile(file, maxFileBytes, block); result.failed())
    {
        whyNot = result.getErrorMessage();
        return {};
    }
    return readStateBlock(block.getData(), block.getSize(), whyNot);
}

PresetStore::Listing PresetStore::list() const
{
    Listing listing;
    if (!folder.isDirectory())
        return listing;

    int examined = 0;
    for (const auto& entry :
         juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
    {
        // Counts before the filter below, so folders and unrelated files use up the limit too and
        // a crowded folder cannot prolong the listing.
        if (++examined > maxEntriesExamined)
        {
            listing.cutShort = true;
            break;
        }
        const auto file = entry.getFile();
        if (entry.isDirectory() || file.getFileName().startsWithChar('.') ||
            !file.hasFileExtension(extension))
            continue;
        // Tested only once another candidate turns up, so a folder with exactly maxListed presets
        // and nothing more is not reported as cut short.
        if ((int)listing.presets.size() >= maxListed)
        {
            listing.cutShort = true;
            break;
        }
        juce::String whyNot;
        if (read(file, whyNot).isValid())
            listing.presets.push_back({file.getFileNameWithoutExtension(), file});
        else
            listing.skipped.add(file.getFileName());
    }

    // Sorting comes after the limits, so it orders the presets found without choosing which;
    // natural order puts Hall 2 before Hall 10.
    std::sort(listing.presets.begin(), listing.presets.end(),
              [](const UserPreset& a, const UserPreset& b) { return a.name.compareNatural(b.name) < 0; });
    listing.skipped.sortNatural();
    return listing;
}

juce::Result PresetStore::write(const juce::String& name, const juce::MemoryBlock& state) const
{
    const auto clean = cleanName(name);
    if (clean.isEmpty())
        return juce::Result::fail("a preset needs a name of letters or digits");
    if (auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail(folder.getFullPathName() + ": " + created.getErrorMessage());
    // Names that clean to the same text, such as .Hall and Hall, share one file.
    return AtomicFileWriter::writeFile(folder.getChildFile(clean + extension), state.getData(),
                                       state.getSize());
}

} // namespace quellora
