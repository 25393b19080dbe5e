/*
 * Resolves the paths given on the command line and checks, before a run writes, that none of its
 * files would overwrite another. checkRunFiles gathers what the run reads and writes into two
 * lists, each entry with a role for messages, and checkFilesToWrite compares them by file
 * identity. The first conflict found ends the check and becomes the error text.
 */
#include "RunFiles.h"

#include "FileIdentity.h"
#include "core/RegularFile.h"

namespace quellora
{

juce::File fromWorkingDirectory(const juce::String& path)
{
    // An absolute path comes back unchanged; only a relative one is joined to the working
    // directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

juce::File impulseResponsePlotFile(const juce::File& wav)
{
    // Swaps the extension and keeps the folder: out/ir.wav gives out/ir.png.
    return wav.withFileExtension("png");
}

static juce::String describe(const RunFile& f)
{
    return f.role + " " + f.file.getFullPathName();
}

juce::Result checkFilesToWrite(const std::vector<RunFile>& reads, const std::vector<RunFile>& writes)
{
    // Identities of the targets passed so far. One is added per accepted target, so written[i]
    // belongs to writes[i] and the message can name the earlier file.
    std::vector<FileIdentity> written;
    for (const auto& target : writes)
    {
        // Replacing a folder or a device with a file is never what was meant.
        if (target.file.isDirectory())
            return juce::Result::fail(describe(target) + " is a folder, not a file");
        if (target.file.exists() && !isRegularFile(target.file))
            return juce::Result::fail(describe(target) + " is not a regular file");

        const FileIdentity identity(target.file);
        for (const auto& source : reads)
            if (FileIdentity(source.file) == identity)
                return juce::Result::fail(describe(target) + " would replace " + describe(source));
        for (size_t i = 0; i < written.size(); ++i)
            if (written[i] == identity)
                return juce::Result::fail(describe(target) + " would replace " + describe(writes[i]) +
                                          ", written by the same run");
        written.push_back(identity);
    }
    return juce::Result::ok();
}

juce::Result checkRunFiles(const RenderOptions& options, const std::vector<RenderJob>& jobs)
{
    std::vector<RunFile> reads, writes;
    for (const auto& job : jobs)
        reads.push_back({"the input", job.input});
    // An option left empty names no file and is skipped; resolved anyway, it would stand for the
    // working directory itself.
    if (options.stateFile.isNotEmpty())
        reads.push_back({"the --state file", fromWorkingDirectory(options.stateFile)});
    if (options.image.isNotEmpty())
        reads.push_back({"the --image picture", fromWorkingDirectory(options.image)});

    // Renders come first, so in a clash between a render and an option's file the message starts
    // with the option, as the one that would do the replacing.
    for (const auto& job : jobs)
        writes.push_back({"the output", job.output});
    if (options.impulseResponseFile.isNotEmpty())
    {
        const auto wav = fromWorkingDirectory(options.impulseResponseFile);
        writes.push_back({"--impulse-response", wav});
        // The plot's name is derived, never typed by the user, so it needs its own entry:
        // --impulse-response ir.wav together with --image ir.png is refused here.
        writes.push_back({"the impulse response's plot", impulseResponsePlotFile(wav)});
    }
    if (options.saveStateFile.isNotEmpty())
        writes.push_back({"--save-state", fromWorkingDirectory(options.saveStateFile)});
    return checkFilesToWrite(reads, writes);
}

} // namespace quellora
