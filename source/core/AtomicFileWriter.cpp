/*
 * Builds a file under a temporary name beside its target and moves it over the target only in
 * commit(). A writer goes through open(), then writes or seeks, then commit() or discard(); the
 * first failure is kept in status and makes later writes, seeks and the commit fail. Small helpers
 * with the same signatures hide the differences between Windows and POSIX. A process-wide registry
 * mirrors the paths of files in flight in fixed storage, so that a signal handler can remove them
 * without touching the writers or allocating memory.
 */
#include "core/AtomicFileWriter.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>

#if JUCE_WINDOWS
#include <cwchar>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quellora
{

namespace
{

#if JUCE_WINDOWS
using PathChar = wchar_t;

int openExclusive(const juce::File& file)
{
    return ::_wopen(file.getFullPathName().toWideCharPointer(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                    _S_IREAD | _S_IWRITE);
}
long long writeSome(int fd, const void* data, size_t numBytes)
{
    return ::_write(fd, data, (unsigned)juce::jmin(numBytes, (size_t)(1u << 30)));
}
bool seekTo(int fd, juce::int64 position)
{
    return ::_lseeki64(fd, position, SEEK_SET) == position;
}
bool syncToDisk(int fd)
{
    return ::_commit(fd) == 0;
}
bool closeFile(int fd)
{
    return ::_close(fd) == 0;
}
bool replaceTarget(const juce::File& from, const juce::File& to)
{
    return MoveFileExW(from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
void syncFolder(const juce::File&) {}
void copyPath(const juce::File& file, PathChar* destination, size_t capacity)
{
    wcsncpy(destination, file.getFullPathName().toWideCharPointer(), capacity - 1);
    destination[capacity - 1] = 0;
}
void removePath(const PathChar* path) noexcept
{
    ::_wunlink(path);
}
#else
using PathChar = char;

int openExclusive(const juce::File& file)
{
    return ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
long long writeSome(int fd, const void* data, size_t numBytes)
{
    return (long long)::write(fd, data, juce::jmin(numBytes, (size_t)(1u << 30)));
}
bool seekTo(int fd, juce::int64 position)
{
    return ::lseek(fd, (off_t)position, SEEK_SET) == (off_t)position;
}
bool syncToDisk(int fd)
{
    return ::fsync(fd) == 0;
}
bool closeFile(int fd)
{
    return ::close(fd) == 0;
}
bool replaceTarget(const juce::File& from, const juce::File& to)
{
    // rename() swaps the name in one step, but only within one file system; the temporary file's
    // place beside the target provides for that.
    return ::rename(from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}
// The rename itself lives in the folder: without this, a crash may still bring back the old file.
void syncFolder(const juce::File& folder)
{
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}
void copyPath(const juce::File& file, PathChar* destination, size_t capacity)
{
    std::strncpy(destination, file.getFullPathName().toRawUTF8(), capacity - 1);
    destination[capacity - 1] = 0;
}
void removePath(const PathChar* path) noexcept
{
    ::unlink(path);
}
#endif

juce::String describeErrno(int error)
{
    return error == 0 ? juce::String("the write did not complete") : juce::String(std::strerror(error));
}

// The temporary files in flight, where a signal handler can find them: fixed storage, and a
// slot's state says whether its path may be read. One slot per parallel render and more.
constexpr int registrySize = 1100;
constexpr size_t maxPathLength = 4096;
enum SlotState : int
{
    slotFree,
    slotBusy,
    slotLive
};
// A slot goes from free through busy to live, and back through busy to free. Its path may be read
// only while live and changed only while busy.
struct Slot
{
    std::atomic<int> state{slotFree};
    PathChar path[maxPathLength];
};
Slot registry[registrySize];

// Registered before the file exists, so that there is no moment in which a signal would miss it.
int registerTemporary(const juce::File& file)
{
    // UTF-8 never takes fewer bytes than the wide form takes units, so this one check covers both
    // kinds of path; 4095 bytes plus the terminator just fit.
    if (file.getFullPathName().getNumBytesAsUTF8() >= maxPathLength)
        return -1;
    for (int i = 0; i < registrySize; ++i)
    {
        // Set anew on each pass, because a failed exchange overwrites expected with the state it
        // found.
        int expected = slotFree;
        if (registry[i].state.compare_exchange_strong(expected, slotBusy))
        {
            copyPath(file, registry[i].path, maxPathLength);
            registry[i].state.store(slotLive);
            return i;
        }
    }
    return -1; // more writers than slots: that file just misses the clean-up on a signal
}

// Hides the path from the signal handler before clearing it, and frees the slot last so that no
// other writer can claim it half cleared. A slot of -1, from a failed registration, is ignored.
void unregisterTemporary(int slot)
{
    if (slot < 0)
        return;
    registry[slot].state.store(slotBusy);
    registry[slot].path[0] = 0;
    registry[slot].state.store(slotFree);
}

juce::File makeTemporaryName(const juce::File& target)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    // sizeof counts the terminator and the range is inclusive, so 63 - 2 gives indices 0 to 61 for
    // the 62 letters.
    std::uniform_int_distribution<int> pick(0, (int)sizeof(letters) - 2);
    juce::String suffix;
    for (int i = 0; i < 6; ++i)
        suffix += juce::String::charToString((juce::juce_wchar)letters[pick(device)]);
    return target.getSiblingFile("." + target.getFileName() + "." + suffix + ".tmp");
}

} // namespace

// Forwards to the writer and keeps no position or error of its own, so several streams would share
// one position. It holds a reference, so the writer must outlive it.
class AtomicFileWriter::Stream : public juce::OutputStream
{
public:
    explicit Stream(AtomicFileWriter& owner) : owner(owner) {}

    void flush() override {}
    bool setPosition(juce::int64 newPosition) override { return owner.seek(newPosition); }
    juce::int64 getPosition() override { return owner.position; }
    bool write(const void* data, size_t numBytes) override { return owner.write(data, numBytes).wasOk(); }

private:
    AtomicFileWriter& owner;
};

AtomicFileWriter::AtomicFileWriter(const juce::File& targetFile) : target(targetFile) {}

AtomicFileWriter::~AtomicFileWriter()
{
    closeAndRemove();
}

// Keeps the first reason only: a later call returns the earlier failure and drops its own text.
juce::Result AtomicFileWriter::fail(const juce::String& reason)
{
    if (status.wasOk())
        status = juce::Result::fail(target.getFullPathName() + ": " + reason);
    return status;
}

juce::Result AtomicFileWriter::open()
{
    if (descriptor >= 0 || status.failed())
        return fail("opened twice");
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporary = makeTemporaryName(target);
        registrySlot = registerTemporary(temporary);
        errno = 0;
        descriptor = openExclusive(temporary);
        if (descriptor >= 0)
            return juce::Result::ok();
        // Saved at once, since the clean-up below may change errno.
        const int error = errno;
        // Not ours: the slot goes before anything could remove the other file.
        unregisterTemporary(registrySlot);
        registrySlot = -1;
        temporary = juce::File();
        if (error != EEXIST)
            return fail("cannot create a temporary file beside it: " + describeErrno(error));
    }
    return fail("cannot find a free name for a temporary file beside it");
}

juce::Result AtomicFileWriter::write(const void* data, size_t numBytes)
{
    if (status.failed())
        return status;
    if (descriptor < 0)
        return fail("not open for writing");
    const auto* bytes = static_cast<const char*>(data);
    while (numBytes > 0)
    {
        errno = 0;
        const auto written = writeSome(descriptor, bytes, numBytes);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of nothing, as one past a file size limit, is as much a failure as an error.
        if (written <= 0)
            return fail("write failed: " + describeErrno(errno));
        bytes += written;
        numBytes -= (size_t)written;
        position += written;
    }
    return juce::Result::ok();
}

bool AtomicFileWriter::seek(juce::int64 newPosition)
{
    if (status.failed())
        return false;
    if (descriptor < 0 || newPosition < 0 || !seekTo(descriptor, newPosition))
    {
        fail("seek failed: " + describeErrno(errno));
        return false;
    }
    position = newPosition;
    return true;
}

std::unique_ptr<juce::OutputStream> AtomicFileWriter::createStream()
{
    return std::make_unique<Stream>(*this);
}

// The order matters: the data is synced before the rename, so that after a crash the target's name
// does not point at bytes that never reached the disk. A failing step skips those after it, and
// the temporary file is removed.
juce::Result AtomicFileWriter::commit()
{
    if (status.wasOk() && descriptor < 0)
        fail("not open for writing");
    if (status.wasOk() && !syncToDisk(descriptor))
        fail("cannot sync to disk: " + describeErrno(errno));
    if (status.wasOk())
    {
        const int fd = descriptor;
        // Cleared before closing, so that closeAndRemove() cannot close the same descriptor again
        // if this close fails.
        descriptor = -1;
        if (!closeFile(fd))
            fail("closing failed: " + describeErrno(errno));
    }
    if (status.wasOk() && !replaceTarget(temporary, target))
        fail("cannot replace it: " + describeErrno(errno));
    if (status.failed())
    {
        closeAndRemove();
        return status;
    }
    // The temporary name no longer exists; forgetting it keeps the destructor and a signal handler
    // from acting on it.
    unregisterTemporary(registrySlot);
    registrySlot = -1;
    temporary = juce::File();
    syncFolder(target.getParentDirectory());
    return status;
}

// Marks the writer as failed, so that a later write or commit cannot succeed. After a successful
// commit it finds nothing to remove.
void AtomicFileWriter::discard()
{
    if (status.wasOk())
        status = juce::Result::fail(target.getFullPathName() + ": discarded");
    closeAndRemove();
}

// Can run repeatedly, as each member is set back to its empty value. The file is closed before
// deletion, because Windows refuses to delete it while open here, and unregistered last, so that a
// signal in between still finds its path.
void AtomicFileWriter::closeAndRemove()
{
    if (descriptor >= 0)
    {
        closeFile(descriptor);
        descriptor = -1;
    }
    if (temporary != juce::File())
        temporary.deleteFile();
    temporary = juce::File();
    unregisterTemporary(registrySlot);
    registrySlot = -1;
}

juce::Result AtomicFileWriter::writeFile(const juce::File& target, const void* data, size_t numBytes)
{
    AtomicFileWriter writer(target);
    auto result = writer.open();
    if (result.wasOk())
        result = writer.write(data, numBytes);
    return result.wasOk() ? writer.commit() : result;
}

void AtomicFileWriter::removeUnfinishedTemporaries() noexcept
{
    // Uses just atomic loads and the system's remove call, with no locks or allocation; busy slots
    // are skipped because their paths may be half written.
    for (auto& slot : registry)
        if (slot.state.load() == slotLive)
            removePath(slot.path);
}

} // namespace quellora
