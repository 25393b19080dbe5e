#pragma once

#include "HostObjects.h"

#include <map>
#include <string>
#include <vector>

namespace quellora::probe
{

struct StereoSignal
{
    std::vector<float> left, right;
};

// One plug-in instance as a host holds it: the component with its audio processor, and the
// edit controller connected to it. Set up for stereo 32-bit processing.
class PluginInstance
{
public:
    PluginInstance(Steinberg::IPluginFactory& factory, const Steinberg::TUID componentClass,
                   HostApplication& host);
    ~PluginInstance();

    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    bool isValid() const noexcept { return error.empty(); }
    const std::string& getError() const noexcept { return error; }

    Steinberg::Vst::IComponent& getComponent() const noexcept { return *component; }
    Steinberg::Vst::IEditController& getController() const noexcept { return *controller; }

    // Parameter IDs by their titles, as the controller publishes them.
    const std::map<std::string, Steinberg::Vst::ParamID>& getParameterIds() const noexcept
    {
        return parameterIds;
    }

    // The controller's normalised value of a parameter, or -1 when there is no such title.
    double getNormalised(const std::string& title) const;

    bool prepare(double sampleRate, int blockSize);
    // Runs the signal through in blocks; the changes arrive with the first block.
    StereoSignal process(const StereoSignal& input, const std::map<std::string, double>& normalisedSettings);
    // The same into an output of the input's length, which it leaves allocated as it is.
    void processInto(const StereoSignal& input, const std::map<std::string, double>& normalisedSettings,
                     StereoSignal& output);

    std::vector<char> getState();
    bool setState(const std::vector<char>& bytes);

private:
    void connect();

    std::string error;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
    std::map<std::string, Steinberg::Vst::ParamID> parameterIds;
    int blockSize = 0;
    double sampleRate = 0.0;
    bool active = false;
};

} // namespace quellora::probe
