// JUCE's X11 layer is reached through its own headers, which it declares only on request
// (and only where there is X11).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "gui/FixedWindowHints.h"

namespace quellora
{

FixedWindowHints::FixedWindowHints(juce::Component& content) : watched(content)
{
    watched.addComponentListener(this);
    followWindow();
}

FixedWindowHints::~FixedWindowHints()
{
    watched.removeComponentListener(this);
    if (window != nullptr)
        window->removeComponentListener(this);
}

void FixedWindowHints::componentParentHierarchyChanged(juce::Component&)
{
    followWindow();
    declareFixedSize();
    // A new native window writes its size once more just before its first paint.
    pendingFirstPaint = watched.getPeer() != nullptr;
}

void FixedWindowHints::painted()
{
    if (!pendingFirstPaint)
        return;
    pendingFirstPaint = false;
    declareFixedSize();
}

void FixedWindowHints::componentVisibilityChanged(juce::Component&)
{
    declareFixedSize();
}

void FixedWindowHints::componentMovedOrResized(juce::Component& component, bool, bool)
{
    if (&component == window.getComponent())
        declareFixedSize();
}

void FixedWindowHints::followWindow()
{
    auto* top = watched.getTopLevelComponent();
    if (top == &watched || top == window.getComponent())
        return;
    if (window != nullptr)
        window->removeComponentListener(this);
    window = top;
    window->addComponentListener(this);
}

void FixedWindowHints::declareFixedSize()
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = watched.getPeer();
    if (peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIsResizable) != 0)
        return;
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    const auto window = (::Window)(juce::pointer_sized_uint)peer->getNativeHandle();
    if (display == nullptr || window == 0)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto& x11 = *juce::X11Symbols::getInstance();
    // The size the server holds, in its pixels, whatever the display's scale.
    XWindowAttributes attributes{};
    if (x11.xGetWindowAttributes(display, window, &attributes) == 0)
        return;
    if (auto* hints = x11.xAllocSizeHints())
    {
        // The position and size JUCE wrote stay, so that the window is placed where it asked.
        const auto placed = juce::Desktop::getInstance().getDisplays().logicalToPhysical(peer->getBounds());
        hints->flags = USPosition | USSize | PMinSize | PMaxSize;
        hints->x = placed.getX();
        hints->y = placed.getY();
        hints->width = hints->min_width = hints->max_width = attributes.width;
        hints->height = hints->min_height = hints->max_height = attributes.height;
        x11.xSetWMNormalHints(display, window, hints);
        x11.xFree(hints);
    }
#endif
}

} // namespace quellora
