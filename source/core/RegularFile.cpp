/*
 * Checks that a path names a regular file and reads such a file into memory up to a size limit.
 * readRegularFile() judges the path first, then opens it and judges the open handle again, since
 * the path may have come to name something else in between. Size and bytes are taken from that
 * same handle. OpenFile wraps the handle for Windows and for POSIX behind the same methods and
 * closes it when it goes out of scope.
 */
#include "core/RegularFile.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quellora
{

namespace
{

juce::Result failure(const juce::File& file, const juce::String& reason)
{
    return juce::Result::fail(file.getFullPathName() + ": " + reason);
}

#if JUCE_WINDOWS

// Windows has no FIFOs in the file system, but a path may still name a device or a pipe
// (\\.\...); only handles of the disk type with no directory attribute are read.
class OpenFile
{
public:
    // The share flags let the open succeed while another program is writing the file, provided
    // that program shares reading; OPEN_EXISTING never creates a file.
    explicit OpenFile(const juce::File& file)
        : handle(CreateFileW(file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~OpenFile()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    bool isOpen() const noexcept { return handle != INVALID_HANDLE_VALUE; }
    bool isRegular() const noexcept
    {
        BY_HANDLE_FILE_INFORMATION info{};
        return isOpen() && GetFileType(handle) == FILE_TYPE_DISK &&
               GetFileInformationByHandle(handle, &info) &&
               (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }
    juce::int64 size() const noexcept
    {
        LARGE_INTEGER size{};
        return GetFileSizeEx(handle, &size) ? (juce::int64)size.QuadPart : -1;
    }
    // Bytes read, or -1 on an error.
    juce::int64 read(void* destination, size_t numBytes) const noexcept
    {
        DWORD got = 0;
        // ReadFile takes a 32-bit count, so a request is capped at 1 GiB and the caller loops for
        // the rest.
        const auto wanted = (DWORD)juce::jmin(numBytes, (size_t)(1u << 30));
        return ReadFile(handle, destination, wanted, &got, nullptr) ? (juce::int64)got : -1;
    }

private:
    HANDLE handle;
};

bool isRegularPath(const juce::File& file)
{
    const auto attributes = GetFileAttributesW(file.getFullPathName().toWideCharPointer());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_DEVICE) == 0 && !file.getFullPathName().startsWith("\\\\.\\");
}

#else

class OpenFile
{
public:
    // Non-blocking, so that a FIFO put in place after the path was checked cannot hang the
    // open; the descriptor's own type is checked again below.
    explicit OpenFile(const juce::File& file)
        : descriptor(::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY))
    {
    }
    ~OpenFile()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    bool isOpen() const noexcept { return descriptor >= 0; }
    bool isRegular() const noexcept
    {
        struct stat info
        {
        };
        return isOpen() && ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    }
    juce::int64 size() const noexcept
    {
        struct stat info
        {
        };
        return ::fstat(descriptor, &info) == 0 ? (juce::int64)info.st_size : -1;
    }
    // Returns the bytes read, 0 at the end of the file or -1 on an error. A read that a signal
    // interrupted before any byte arrived is tried again here, so the caller never sees it.
    juce::int64 read(void* destination, size_t numBytes) const noexcept
    {
        for (;;)
        {
            const auto got = ::read(descriptor, destination, juce::jmin(numBytes, (size_t)(1u << 30)));
            if (got >= 0 || errno != EINTR)
                return (juce::int64)got;
        }
    }

private:
    int descriptor;
};

bool isRegularPath(const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

#endif

} // namespace

bool isRegularFile(const juce::File& file)
{
    return file.getFullPathName().isNotEmpty() && isRegularPath(file);
}

juce::Result readRegularFile(const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& contents)
{
    contents.reset();
    if (!file.exists())
        return failure(file, "not found");
    if (file.isDirectory())
        return failure(file, "a folder, not a file");
    // Checked before opening: opening some devices has effects of its own.
    if (!isRegularFile(file))
        return failure(file, "not a regular file");

    const OpenFile opened(file);
    if (!opened.isOpen())
        return failure(file, "cannot be opened");
    if (!opened.isRegular())
        return failure(file, "not a regular file");
    const auto size = opened.size();
    if (size < 0)
        return failure(file, "cannot be read");
    // The limit is inclusive: a file of exactly maxBytes is read.
    if (size > maxBytes)
        return failure(file, "too large (" + juce::File::descriptionOfSizeInBytes(size) + "; at most " +
                                 juce::File::descriptionOfSizeInBytes(maxBytes) + ")");

    // Allocates the reported size without zeroing it; the final setSize cuts off what was never
    // filled.
    contents.setSize((size_t)size, false);
    size_t done = 0;
    while (done < (size_t)size)
    {
        // Asks only for what is left of the size found at the start, so a file that grows
        // meanwhile is cut there. With a size of 100 and reads of 60 and 40 bytes, done goes 0,
        // 60, 100.
        const auto got = opened.read(juce::addBytesToPointer(contents.getData(), done), (size_t)size - done);
        if (got < 0)
        {
            // Drops the bytes already read, so that a failed call never hands back part of a file.
            contents.reset();
            return failure(file, "cannot be read");
        }
        if (got == 0)
            break; // the file shrank while being read: what is there is what it holds
        done += (size_t)got;
    }
    // If the file shrank from 100 to 60 bytes, done is 60 and so is the block's final size.
    contents.setSize(done);
    return juce::Result::ok();
}

} // namespace quellora
