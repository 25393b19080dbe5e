/*
 * Finds the platform's binary inside a VST3 bundle, loads it, calls its entry function and then
 * asks it for the plug-in factory. A failed step leaves a message in error and factory null, which
 * is what isLoaded tests. Whatever was made from the factory must be gone before the module is
 * destroyed, because its code lives in the library that the destructor unloads.
 */
#include "PluginModule.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace quellora::probe
{

namespace
{

// "/plugins/Quellora.vst3/" loses its trailing slash, then its folders, then the extension, and
// gives "Quellora". A name without ".vst3" comes back whole.
std::string bundleName(const std::string& bundlePath)
{
    auto path = bundlePath;
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    const auto slash = path.find_last_of("/\\");
    auto name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind(".vst3");
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string binaryInside(const std::string& bundlePath)
{
#if defined(_WIN32)
    // A Unix path given under Wine lives on its Z: drive.
    const auto root = bundlePath.size() > 0 && bundlePath[0] == '/' ? "Z:" + bundlePath : bundlePath;
    // "/x/Quellora.vst3" becomes "Z:/x/Quellora.vst3/Contents/x86_64-win/Quellora.vst3".
    return root + "/Contents/x86_64-win/" + bundleName(bundlePath) + ".vst3";
#else
    return bundlePath + "/Contents/x86_64-linux/" + bundleName(bundlePath) + ".so";
#endif
}

} // namespace

using GetFactoryProc = Steinberg::IPluginFactory*(PLUGIN_API*)();

PluginModule::PluginModule(const std::string& bundlePath) : binaryPath(binaryInside(bundlePath))
{
#if defined(_WIN32)
    handle = LoadLibraryA(binaryPath.c_str());
    if (handle == nullptr)
    {
        error = "LoadLibrary failed with error " + std::to_string(GetLastError());
        return;
    }
    using InitProc = bool (*)();
    auto* init = reinterpret_cast<InitProc>(findSymbol("InitDll"));
    // InitDll is optional on Windows, so a module without it counts as entered. ModuleEntry in the
    // Linux branch is required.
    entered = init == nullptr || init();
#else
    // RTLD_NOW resolves every symbol at once, so a missing one fails here with a message and not
    // in the middle of a later call.
    handle = dlopen(binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        error = std::string("dlopen failed: ") + dlerror();
        return;
    }
    using EntryProc = bool (*)(void*);
    auto* entry = reinterpret_cast<EntryProc>(findSymbol("ModuleEntry"));
    if (entry == nullptr)
    {
        error = "the module exports no ModuleEntry";
        return;
    }
    entered = entry(handle);
#endif
    if (!entered)
    {
        error = "the module's entry function failed";
        return;
    }
    auto* getFactory = reinterpret_cast<GetFactoryProc>(findSymbol("GetPluginFactory"));
    if (getFactory == nullptr)
    {
        error = "the module exports no GetPluginFactory";
        return;
    }
    factory = getFactory();
    if (factory == nullptr)
        error = "GetPluginFactory returned no factory";
}

PluginModule::~PluginModule()
{
    // The factory's code is in the library, so its release has to precede the exit call and the
    // unloading.
    if (factory != nullptr)
        factory->release();
    if (handle == nullptr)
        return;
#if defined(_WIN32)
    using ExitProc = bool (*)();
    // The exit function pairs with a successful entry, so it is left out when the entry call
    // failed.
    if (auto* exitDll = reinterpret_cast<ExitProc>(findSymbol("ExitDll")); entered && exitDll != nullptr)
        exitDll();
    FreeLibrary(static_cast<HMODULE>(handle));
#else
    using ExitProc = bool (*)();
    if (auto* exitModule = reinterpret_cast<ExitProc>(findSymbol("ModuleExit"));
        entered && exitModule != nullptr)
        exitModule();
    dlclose(handle);
#endif
}

void* PluginModule::findSymbol(const char* name) const
{
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

} // namespace quellora::probe
