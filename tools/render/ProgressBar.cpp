/*
 * Redraws one terminal line in place and ends it with a newline when the bar finishes or is
 * destroyed.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace quellora
{

ProgressBar::ProgressBar() : enabled(isatty(STDERR_FILENO) != 0) {}

ProgressBar::~ProgressBar()
{
    finish();
}

// Skips calls that would redraw the same percentage and caption. A fraction of 0.5 gives 50
// percent and 20 of the 40 cells filled.
void ProgressBar::show(double fraction, const juce::String& caption)
{
    const int percent = juce::jlimit(0, 100, (int)(fraction * 100.0));
    if (!enabled || (percent == lastPercent && caption == lastCaption))
        return;
    lastPercent = percent;
    lastCaption = caption;

    constexpr int width = 40;
    const int filled = percent * width / 100;
    const auto bar =
        juce::String::repeatedString("#", filled) + juce::String::repeatedString("-", width - filled);
    std::fprintf(stderr, "\r[%s] %3d%%  %s\033[K", bar.toRawUTF8(), percent, caption.toRawUTF8());
    std::fflush(stderr);
    drawn = true;
}

void ProgressBar::finish()
{
    if (drawn)
        std::fputs("\n", stderr);
    // Clearing drawn makes a second call, such as the destructor's, print nothing.
    drawn = false;
}

} // namespace quellora
