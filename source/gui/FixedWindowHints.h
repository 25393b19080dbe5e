#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quellora
{

// Keeps the native window that holds a fixed-size component declared fixed-size to the window
// manager. JUCE 7 on X11 writes the minimum and maximum size of a window that may not be
// resized and then, in the same move, overwrites them with its position and size alone, so a
// window manager offers a free resize that crops the window. After every move, resize or new
// native window this writes them again as the window's own size; on other platforms it leaves
// what JUCE declares.
class FixedWindowHints : private juce::ComponentListener
{
public:
    explicit FixedWindowHints(juce::Component& content);
    ~FixedWindowHints() override;

    // For the content's paint(): JUCE writes a new native window's size once more, without
    // any move, just before painting it for the first time.
    void painted();

private:
    // The content moving inside its window changes nothing; its window, the top-level
    // component, moving, resizing or getting a new native window does.
    void componentParentHierarchyChanged(juce::Component& component) override;
    void componentVisibilityChanged(juce::Component& component) override;
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void followWindow();
    void declareFixedSize();

    juce::Component& watched;
    juce::Component::SafePointer<juce::Component> window;
    bool pendingFirstPaint = false;
};

} // namespace quellora
