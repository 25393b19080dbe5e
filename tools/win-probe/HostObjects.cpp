/*
 * Implements the host's side of the calls a plug-in makes during a probe: naming the host, reading
 * and writing state, fetching parameter changes and resizing the editor. The stream keeps one
 * position that reads, writes and seeks all move. toUtf8 turns the plug-in's 16-bit strings into
 * text for the report.
 */
#include "HostObjects.h"

#include <algorithm>
#include <cstring>

namespace quellora::probe
{

using namespace Steinberg;

tresult PLUGIN_API HostApplication::getName(Vst::String128 name)
{
    const char* ours = "Quellora VST3 probe";
    size_t i = 0;
    // The limit of 127 reserves the last of the 128 elements for the terminating zero.
    for (; ours[i] != 0 && i < 127; ++i)
        name[i] = (Vst::TChar)ours[i];
    name[i] = 0;
    return kResultOk;
}

// A plug-in that asks the host for a message or attribute list gets a null pointer and a refusal.
tresult PLUGIN_API HostApplication::createInstance(TUID, TUID, void** obj)
{
    *obj = nullptr;
    return kNotImplemented;
}

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    // Clamping the position keeps the subtraction from wrapping round after a seek past the end.
    // With 10 bytes and position 8, a read of 4 delivers 2 and still returns kResultOk, so the
    // caller sees the end only in numBytesRead.
    const auto available = bytes.size() - std::min(position, bytes.size());
    const auto count = std::min(available, (size_t)std::max(numBytes, 0));
    if (count > 0)
        std::memcpy(buffer, bytes.data() + position, count);
    position += count;
    if (numBytesRead != nullptr)
        *numBytesRead = (int32)count;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;
    // Writing inside the stream overwrites; only the part past the end makes it grow. After a seek
    // past the end, resize fills the gap with zeros.
    if (position + (size_t)numBytes > bytes.size())
        bytes.resize(position + (size_t)numBytes);
    std::memcpy(bytes.data() + position, buffer, (size_t)numBytes);
    position += (size_t)numBytes;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    int64 base = 0;
    if (mode == kIBSeekCur)
        base = (int64)position;
    else if (mode == kIBSeekEnd)
        base = (int64)bytes.size();
    // With 10 bytes, kIBSeekEnd and -4 lead to position 6. A negative target is refused and leaves
    // the position as it was; one past the end is accepted.
    const auto target = base + pos;
    if (target < 0)
        return kInvalidArgument;
    position = (size_t)target;
    if (result != nullptr)
        *result = target;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell(int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = (int64)position;
    return kResultOk;
}

tresult PLUGIN_API ParameterValueQueue::getPoint(int32 index, int32& sampleOffset,
                                                 Vst::ParamValue& pointValue)
{
    if (index != 0)
        return kResultFalse;
    sampleOffset = 0;
    pointValue = value;
    return kResultOk;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
    // The pointer refers to an element of the vector, so it holds only until the next add or
    // clear.
    return index >= 0 && (size_t)index < queues.size() ? &queues[(size_t)index] : nullptr;
}

tresult PLUGIN_API PlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;
    // The request is granted at once by passing the size back to the view; the host window itself
    // is not resized here.
    return view->onSize(newSize);
}

// Encodes each unit in one, two or three bytes: 0x41 stays 41, 0xE9 becomes C3 A9 and 0x20AC
// becomes E2 82 AC. A null pointer gives an empty string.
std::string toUtf8(const Vst::TChar* text)
{
    std::string result;
    for (; text != nullptr && *text != 0; ++text)
    {
        const auto c = (unsigned)*text;
        if (c < 0x80)
            result += (char)c;
        else if (c < 0x800)
        {
            result += (char)(0xC0 | (c >> 6));
            result += (char)(0x80 | (c & 0x3F));
        }
        else
        {
            result += (char)(0xE0 | (c >> 12));
            result += (char)(0x80 | ((c >> 6) & 0x3F));
            result += (char)(0x80 | (c & 0x3F));
        }
    }
    return result;
}

} // namespace quellora::probe
