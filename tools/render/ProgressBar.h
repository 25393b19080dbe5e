#pragma once

#include <juce_core/juce_core.h>

namespace quellora
{

// A one-line progress bar on standard error, drawn only when standard error is a terminal so
// that logs and pipes stay clean.
class ProgressBar
{
public:
    ProgressBar();
    ~ProgressBar();

    void show(double fraction, const juce::String& caption);
    void finish();

private:
    bool enabled;
    bool drawn = false;
    int lastPercent = -1;
    juce::String lastCaption;
};

} // namespace quellora
