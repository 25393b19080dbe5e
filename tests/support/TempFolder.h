#pragma once

#include <juce_core/juce_core.h>

namespace quellora::testing
{

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const juce::File& folder() const { return root; }
    juce::File file(const juce::String& name) const { return root.getChildFile(name); }
    juce::String path(const juce::String& name) const { return file(name).getFullPathName(); }
    // Every file and folder below it, hidden ones included, by relative path.
    juce::StringArray listFiles() const;

private:
    juce::File root;
};

} // namespace quellora::testing
