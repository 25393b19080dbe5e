/*
 * Gives a path an identity that can be compared, by asking the system for the device and file
 * number of the path or of its nearest existing folder. The constructor climbs towards the root
 * until identify succeeds and keeps what lies below as text.
 */
#include "FileIdentity.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace quellora
{

namespace
{

bool identify(const juce::File& file, juce::uint64& device, juce::uint64& index)
{
#if JUCE_WINDOWS
    // Backup semantics open folders too; no access is asked for, only the identity.
    const auto handle = CreateFileW(file.getFullPathName().toWideCharPointer(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    device = info.dwVolumeSerialNumber;
    index = ((juce::uint64)info.nFileIndexHigh << 32) | info.nFileIndexLow;
    return known;
#else
    struct stat info
    {
    };
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    device = (juce::uint64)info.st_dev;
    index = (juce::uint64)info.st_ino;
    return true;
#endif
}

} // namespace

FileIdentity::FileIdentity(const juce::File& file)
{
    // With only /a existing, /a/new/x.wav becomes the identity of /a plus "new/x.wav".
    for (auto folder = file; folder.getFullPathName().isNotEmpty(); folder = folder.getParentDirectory())
    {
        if (identify(folder, device, index))
        {
            rest = file.getRelativePathFrom(folder);
            // An existing file is known by its numbers alone, so two names for it compare equal.
            if (folder == file)
                rest = {};
            return;
        }
        // The parent of a root is the root itself, so the climb would never end without this.
        if (folder.isRoot())
            break;
    }
    device = index = 0;
    rest = file.getFullPathName();
}

} // namespace quellora
