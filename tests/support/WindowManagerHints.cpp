// JUCE's X11 layer is reached through its own headers, which it declares only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/WindowManagerHints.h"

namespace quellora::testing
{

SizeLimits readSizeLimits([[maybe_unused]] juce::ComponentPeer& peer)
{
    SizeLimits limits;
#if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    const auto window = (::Window)(juce::pointer_sized_uint)peer.getNativeHandle();
    if (display == nullptr || window == 0)
        return limits;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    // The property holds 18 32-bit fields: flags, x, y, width, height, then the minimum and
    // the maximum size.
    const juce::XWindowSystemUtilities::GetXProperty hints(display, window, XA_WM_NORMAL_HINTS, 0, 18, false,
                                                           XA_WM_SIZE_HINTS);
    if (!hints.success || hints.actualFormat != 32 || hints.numItems < 9)
        return limits;
    const auto* fields = reinterpret_cast<const long*>(hints.data);
    limits.declared = (fields[0] & PMinSize) != 0 && (fields[0] & PMaxSize) != 0;
    limits.minWidth = (int)fields[5];
    limits.minHeight = (int)fields[6];
    limits.maxWidth = (int)fields[7];
    limits.maxHeight = (int)fields[8];
#endif
    return limits;
}

} // namespace quellora::testing
