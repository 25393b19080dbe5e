#pragma once

#include "CheckList.h"
#include "PluginInstance.h"

#include <optional>
#include <string>

namespace quellora::probe
{

// What a host reads from the factory, as text that is the same on every platform (class IDs
// as their four 32-bit words), with the checks of the published identity.
class FactoryReport
{
public:
    FactoryReport(Steinberg::IPluginFactory& factory, CheckList& checks);

    const std::string& getText() const noexcept { return text; }
    // The class ID of the audio effect class, when the factory has exactly one.
    const std::optional<Steinberg::FUID>& getEffectClass() const noexcept { return effectClass; }

    // Adds the instance's buses and parameters to the text, and checks them.
    void describeInstance(PluginInstance& instance, CheckList& checks);

private:
    void line(const std::string& s) { text += s + "\n"; }

    std::string text;
    std::optional<Steinberg::FUID> effectClass;
};

} // namespace quellora::probe
