/*
 * Builds one VST3 component with its edit controller and drives the pair as an offline host. The
 * constructor gets each interface in turn and stops at the first failure with a message in error,
 * so callers must test isValid before anything else. Audio needs a successful prepare first: it
 * stores blockSize, the step of the loop in processInto. Settings go in by title, which
 * parameterIds turns into IDs for the change list of the first block, while state travels as plain
 * bytes through memory streams. The destructor takes everything down again, whatever stage the
 * setup reached.
 */
#include "PluginInstance.h"

#include <algorithm>

namespace quellora::probe
{

using namespace Steinberg;

// Failures return instead of throwing, so the destructor still runs on a half-built object and
// releases each pointer that was set. The host must outlive this object, because component and
// controller receive its address and are terminated only in the destructor.
PluginInstance::PluginInstance(IPluginFactory& factory, const TUID componentClass, HostApplication& host)
{
    if (factory.createInstance(componentClass, Vst::IComponent::iid, (void**)&component) != kResultOk ||
        component == nullptr)
    {
        error = "the factory made no IComponent";
        return;
    }
    if (component->initialize(&host) != kResultOk)
    {
        error = "IComponent::initialize failed";
        return;
    }
    if (component->queryInterface(Vst::IAudioProcessor::iid, (void**)&processor) != kResultOk ||
        processor == nullptr)
    {
        error = "the component is no IAudioProcessor";
        return;
    }
    // The || chain stops at the first failure, so createInstance runs only with an ID that the
    // component has filled in.
    TUID controllerClass{};
    if (component->getControllerClassId(controllerClass) != kResultOk ||
        factory.createInstance(controllerClass, Vst::IEditController::iid, (void**)&controller) !=
            kResultOk ||
        controller == nullptr)
    {
        error = "no edit controller for the component";
        return;
    }
    if (controller->initialize(&host) != kResultOk)
    {
        error = "IEditController::initialize failed";
        return;
    }
    // Both sides are initialised by now, which VST3 expects before they are connected.
    connect();

    // Two parameters with the same title share one entry, and the later index wins. A parameter
    // whose info can't be read gets no entry and can't be steered by title.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk)
            parameterIds[toUtf8(info.title)] = info.id;
    }
}

void PluginInstance::connect()
{
    // The results are not tested because the pointers tell enough: connection points are optional,
    // and a side without one leaves the pair unconnected.
    component->queryInterface(Vst::IConnectionPoint::iid, (void**)&componentConnection);
    controller->queryInterface(Vst::IConnectionPoint::iid, (void**)&controllerConnection);
    if (componentConnection == nullptr || controllerConnection == nullptr)
        return;
    componentConnection->connect(controllerConnection);
    controllerConnection->connect(componentConnection);
}

PluginInstance::~PluginInstance()
{
    // Set only by a completed prepare. The stop mirrors its start: processing ends before the
    // component is deactivated.
    if (active)
    {
        processor->setProcessing(false);
        component->setActive(false);
    }
    // The same condition as in connect, so only a link that was made is undone. It comes before
    // the releases because each side was given the other's pointer.
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect(controllerConnection);
        controllerConnection->disconnect(componentConnection);
    }
    // Tested one by one, since connect may have found a connection point on one side only, and
    // that one still holds a reference.
    for (auto* connection : {componentConnection, controllerConnection})
        if (connection != nullptr)
            connection->release();
    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
    }
    // queryInterface gave the processor its own reference, separate from the component's, so both
    // are released.
    if (processor != nullptr)
        processor->release();
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

// parameterIds is filled only at the end of a successful constructor, so a failed instance returns
// -1 here without touching the null controller.
double PluginInstance::getNormalised(const std::string& title) const
{
    const auto found = parameterIds.find(title);
    return found == parameterIds.end() ? -1.0 : controller->getParamNormalized(found->second);
}

// The order matters: VST3 wants the bus arrangement and the process setup fixed while the
// component is inactive, and setProcessing only after setActive. The members are written last, so
// a failed call leaves them as they were.
bool PluginInstance::prepare(double rate, int maximumBlockSize)
{
    if (processor->canProcessSampleSize(Vst::kSample32) != kResultTrue)
        return false;
    Vst::SpeakerArrangement stereoIn = Vst::SpeakerArr::kStereo, stereoOut = Vst::SpeakerArr::kStereo;
    if (processor->setBusArrangements(&stereoIn, 1, &stereoOut, 1) != kResultTrue)
        return false;
    // maximumBlockSize is a promise to the plug-in, which processInto keeps by never passing more
    // samples in one call.
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maximumBlockSize, rate};
    if (processor->setupProcessing(setup) != kResultOk)
        return false;
    component->activateBus(Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    if (component->setActive(true) != kResultOk)
        return false;
    processor->setProcessing(true);
    active = true;
    blockSize = maximumBlockSize;
    sampleRate = rate;
    return true;
}

StereoSignal PluginInstance::process(const StereoSignal& input,
                                     const std::map<std::string, double>& normalisedSettings)
{
    StereoSignal output{std::vector<float>(input.left.size()), std::vector<float>(input.left.size())};
    processInto(input, normalisedSettings, output);
    return output;
}

void PluginInstance::processInto(const StereoSignal& input,
                                 const std::map<std::string, double>& normalisedSettings,
                                 StereoSignal& output)
{
    ParameterChanges changes, noChanges, outputChanges;
    // Titles that the controller doesn't publish are skipped without an error.
    for (const auto& [title, value] : normalisedSettings)
        if (auto found = parameterIds.find(title); found != parameterIds.end())
            changes.add(found->second, value);

    // The right channels are not measured, so they must be at least as long as the left ones.
    const auto length = std::min(input.left.size(), output.left.size());
    std::vector<float> inL((size_t)blockSize), inR((size_t)blockSize), outL((size_t)blockSize),
        outR((size_t)blockSize);
    // The context is new for each call, so the project time starts again at 0 while the processor
    // keeps its own state, such as a tail, from the call before.
    Vst::ProcessContext context{};
    context.sampleRate = sampleRate;
    context.tempo = 120.0;
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;

    // With a blockSize of 512 and 1200 samples, the blocks start at 0, 512 and 1024 and hold 512,
    // 512 and 176 samples.
    for (size_t start = 0; start < length; start += (size_t)blockSize)
    {
        const auto count = std::min((size_t)blockSize, length - start);
        std::copy_n(input.left.begin() + (long)start, count, inL.begin());
        std::copy_n(input.right.begin() + (long)start, count, inR.begin());
        float* inputs[] = {inL.data(), inR.data()};
        float* outputs[] = {outL.data(), outR.data()};
        Vst::AudioBusBuffers inBus{}, outBus{};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = inputs;
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outputs;

        Vst::ProcessData data{};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = (int32)count;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        // Later blocks get an empty list rather than a null pointer, so each change is sent once.
        data.inputParameterChanges = start == 0 ? &changes : &noChanges;
        data.outputParameterChanges = &outputChanges;
        data.processContext = &context;
        processor->process(data);
        // Advanced after the call, so that each block sees the position of its own first sample.
        context.projectTimeSamples += (int64)count;

        std::copy_n(outL.begin(), count, output.left.begin() + (long)start);
        std::copy_n(outR.begin(), count, output.right.begin() + (long)start);
    }
}

// An empty result stands for a failure, and also for a component that wrote nothing.
std::vector<char> PluginInstance::getState()
{
    MemoryStream stream;
    if (component->getState(&stream) != kResultOk)
        return {};
    return stream.getBytes();
}

bool PluginInstance::setState(const std::vector<char>& bytes)
{
    MemoryStream stream(bytes);
    if (component->setState(&stream) != kResultOk)
        return false;
    // A host hands the same state to the controller, so that it shows the restored values.
    MemoryStream controllerCopy(bytes);
    // It needs its own stream, as the component has already read from the first one. The
    // controller's answer doesn't affect the result: true means that the component took the state.
    controller->setComponentState(&controllerCopy);
    return true;
}

} // namespace quellora::probe
