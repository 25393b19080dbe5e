/*
 * Defines the objects a VST3 host must offer a plug-in, each built on StackObject, which supplies
 * the interface lookup and a reference count that does nothing. MemoryStream carries state in and
 * out, ParameterChanges holds one ParameterValueQueue per change for a block, and PlugFrame
 * answers resize requests. The probe fills these objects through plain C++ methods and the plug-in
 * reaches them through the SDK interfaces. Their lifetime is that of the C++ object, whatever the
 * plug-in does with its references.
 */
#pragma once

#include "Vst3Interfaces.h"

#include <string>
#include <utility>
#include <vector>

namespace quellora::probe
{

// The host-side objects the plug-in talks back to. They live on the probe's stack and outlive
// every plug-in object, so reference counting only keeps count.
template <typename Interface> class StackObject : public Interface
{
public:
    // Answers for exactly two interfaces, the one given as the template argument and FUnknown. Any
    // other request, such as IHostApplication on a MemoryStream, sets the pointer to null and
    // returns kNoInterface.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<Interface*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The constant 1 means a release never reports the last reference and never deletes, which an
    // object on the stack or inside a vector could not survive.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

class HostApplication : public StackObject<Steinberg::Vst::IHostApplication>
{
public:
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override;
};

// A growable byte stream for getState and setState.
class MemoryStream : public StackObject<Steinberg::IBStream>
{
public:
    // Starts empty. After a plug-in has written its state the position is at the end, so reading
    // it back needs a seek to 0 or a new stream made from getBytes.
    MemoryStream() = default;
    // The position starts at 0, so the given bytes can be read straight away.
    explicit MemoryStream(std::vector<char> initialBytes) : bytes(std::move(initialBytes)) {}

    // Refers to the live storage: later writes show through it, and it must not outlive the
    // stream.
    const std::vector<char>& getBytes() const noexcept { return bytes; }

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode,
                                       Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

private:
    std::vector<char> bytes;
    // May lie beyond the size of bytes after a seek; read and write both allow for that.
    size_t position = 0;
};

// One parameter's changes within a block: a single point at the block's first sample.
class ParameterValueQueue : public StackObject<Steinberg::Vst::IParamValueQueue>
{
public:
    ParameterValueQueue(Steinberg::Vst::ParamID id, double normalisedValue) : id(id), value(normalisedValue)
    {
    }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& pointValue) override;
    // Refuses points from the plug-in, which keeps the count of 1 above true.
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue,
                                           Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }

private:
    Steinberg::Vst::ParamID id;
    double value;
};

class ParameterChanges : public StackObject<Steinberg::Vst::IParameterChanges>
{
public:
    // Changes are not merged: adding one ID twice makes two queues, in the order added.
    void add(Steinberg::Vst::ParamID id, double normalisedValue) { queues.emplace_back(id, normalisedValue); }
    // Needed before the object is reused for another block, or the old changes would be delivered
    // again.
    void clear() { queues.clear(); }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32)queues.size(); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID&,
                                                                  Steinberg::int32& index) override
    {
        // The plug-in can only read this list; -1 and null tell it that no queue was added.
        index = -1;
        return nullptr;
    }

private:
    // getParameterData hands out addresses of these elements and an add may move them, so a
    // block's changes should be complete before the plug-in sees the list.
    std::vector<ParameterValueQueue> queues;
};

// The window frame of an opened editor: accepts the size the editor asks for.
class PlugFrame : public StackObject<Steinberg::IPlugFrame>
{
public:
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;
};

std::string toUtf8(const Steinberg::Vst::TChar* text);

} // namespace quellora::probe
