#pragma once

#include "update/VersionChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quellora
{

// The strip across the top of the editor that announces a newer version and offers the
// download. It follows the checker on its own; both notice states look the same.
class VersionBanner : public juce::Component, public VersionChecker::Listener
{
public:
    explicit VersionBanner(VersionChecker& checker);
    ~VersionBanner() override;

    void versionStatusChanged(VersionChecker::Status status) override;
    void setState(int newState);
    int getState() const noexcept { return state; }

    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::String noticeText() const;

    VersionChecker& checker;
    int state = 0;
    juce::TextButton downloadButton{"Download Update"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VersionBanner)
};

} // namespace quellora
