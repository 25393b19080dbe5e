#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quellora
{

// Writes a file so that it appears under its name only once complete. The bytes go to a
// hidden temporary file beside the target (".name.XXXXXX.tmp", created exclusively, mode from
// the umask); commit() checks that every byte arrived, syncs, closes and renames it over the
// target. On any failure, or when destroyed without a commit, the temporary is removed and an
// old target stays exactly as it was. Errors read "path: reason".
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const juce::File& target);
    ~AtomicFileWriter();

    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file; the target's folder must exist.
    juce::Result open();

    // Appends bytes at the current position. The first failure sticks: later writes and the
    // commit fail with it.
    juce::Result write(const void* data, size_t numBytes);

    // A seekable stream onto the temporary file, for writers that take one (an audio format
    // writer). Its failures stick as those of write(). Delete it before commit().
    std::unique_ptr<juce::OutputStream> createStream();

    juce::Result commit();

    // Removes the temporary file; the target is left alone.
    void discard();

    // Ok, or the first failure.
    const juce::Result& getStatus() const noexcept { return status; }
    juce::File getTemporaryFile() const { return temporary; }

    // The whole file in one go.
    static juce::Result writeFile(const juce::File& target, const void* data, size_t numBytes);

    // Async-signal-safe: removes the temporary file of every writer that has neither committed
    // nor discarded, for a signal handler that is about to end the process.
    static void removeUnfinishedTemporaries() noexcept;

private:
    class Stream;

    juce::Result fail(const juce::String& reason);
    bool seek(juce::int64 position);
    void closeAndRemove();

    juce::File target, temporary;
    int descriptor = -1;
    int registrySlot = -1;
    juce::int64 position = 0;
    juce::Result status = juce::Result::ok();
};

} // namespace quellora
