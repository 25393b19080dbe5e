#pragma once

#include "Vst3Interfaces.h"

#include <string>

namespace quellora::probe
{

// One loaded VST3 module: the binary inside a bundle, its entry and exit calls and its
// factory. Unloads in the order the VST3 module rules ask for.
class PluginModule
{
public:
    // bundlePath is the ".vst3" folder; the binary for this platform is found inside it.
    explicit PluginModule(const std::string& bundlePath);
    ~PluginModule();

    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    bool isLoaded() const noexcept { return factory != nullptr; }
    const std::string& getError() const noexcept { return error; }
    const std::string& getBinaryPath() const noexcept { return binaryPath; }
    Steinberg::IPluginFactory* getFactory() const noexcept { return factory; }

private:
    void* findSymbol(const char* name) const;

    std::string binaryPath;
    std::string error;
    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
};

} // namespace quellora::probe
