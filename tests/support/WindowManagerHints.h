#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quellora::testing
{

// The size limits a window manager reads of a native window (X11's WM_NORMAL_HINTS), in the
// server's pixels; nothing declared where there is no X11.
struct SizeLimits
{
    bool declared = false; // both a minimum and a maximum
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

SizeLimits readSizeLimits(juce::ComponentPeer& peer);

} // namespace quellora::testing
