#pragma once

#include <dlfcn.h>

namespace quellora::testing
{

// A plug-in's windows live in the host's X connection, and the host owns the X error handler;
// without a window manager (Xvfb) some window-manager atoms are missing and Xlib's default
// handler would end the process. Like a host, install a handler that ignores protocol errors.
inline void tolerateXErrorsLikeAHost()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    static void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (x11 == nullptr)
        return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
        set([](void*, void*) { return 0; });
}

} // namespace quellora::testing
