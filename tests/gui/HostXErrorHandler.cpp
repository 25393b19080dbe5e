// Inside a host the host owns the X error handler; the framework installs one only for a
// standalone app. On a bare virtual display without a window manager, Xlib's default
// handler would end the test process at the first harmless BadAtom (the window-manager
// atoms do not exist there), so this binary installs a forgiving one, as a host would.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
int ignoreXError(::Display*, XErrorEvent*)
{
    return 0;
}

struct HostXErrorHandler : ::testing::Environment
{
    void SetUp() override
    {
        if (juce::X11Symbols::getInstance()->loadAllSymbols())
            juce::X11Symbols::getInstance()->xSetErrorHandler(ignoreXError);
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new HostXErrorHandler);
} // namespace
