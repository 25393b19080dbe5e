#include "support/TempFolder.h"

namespace quellora::testing
{

// The test binaries run side by side, so the name must be unique among processes: a free
// name alone could be taken by another binary before it is created.
TempFolder::TempFolder()
    : root(juce::File::getSpecialLocation(juce::File::tempDirectory)
               .getChildFile("quellora-test-" + juce::Uuid().toString()))
{
    root.createDirectory();
}

TempFolder::~TempFolder()
{
    root.deleteRecursively();
}

juce::StringArray TempFolder::listFiles() const
{
    juce::StringArray names;
    for (const auto& entry :
         juce::RangedDirectoryIterator(root, true, "*", juce::File::findFilesAndDirectories))
        names.add(entry.getFile().getRelativePathFrom(root));
    names.sort(false);
    return names;
}

} // namespace quellora::testing
