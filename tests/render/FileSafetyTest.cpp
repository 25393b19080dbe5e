// A user's files are the data to protect: no run replaces a file it reads or writes twice,
// whatever the spelling of the paths, and a failed or interrupted write leaves the old file
// as it was and no temporary behind.
#include "RenderFixtures.h"
#include "support/ProcessorHelpers.h"

#include "core/RegularFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. It has to stand outside the namespaces, where it
// would name a different variable and fail to link.
extern char** environ;

namespace quellora::testing
{
namespace
{

// Every file under a folder with its bytes, to show that nothing changed. Held as strings:
// JUCE's comparison of two empty memory blocks hands memcmp a null pointer.
std::map<juce::String, std::string> snapshot(const TempFolder& folder)
{
    std::map<juce::String, std::string> files;
    for (const auto& name : folder.listFiles())
    {
        // Opening a pipe that nobody writes to would block the test, so anything but a regular
        // file is recorded with no bytes. Its name is still entered, so its disappearance would be
        // noticed.
        const auto bytes =
            isRegularFile(folder.file(name)) ? loadFileBytes(folder.file(name)) : juce::MemoryBlock();
        files[name] =
            bytes.isEmpty() ? std::string() : std::string((const char*)bytes.getData(), bytes.getSize());
    }
    return files;
}

// Any name that starts with a dot counts as a temporary file, at the top ("." first) or in a
// subfolder ("/."). Tests that call this must not create dot files of their own.
bool hasTemporaryFile(const TempFolder& folder)
{
    for (const auto& name : folder.listFiles())
        if (name.startsWith(".") || name.contains("/."))
            return true;
    return false;
}

// A real saved state, so that a run given it with --state has no reason to refuse it other than
// the clash being tested.
juce::MemoryBlock freshState()
{
    QuelloraProcessor processor;
    return saveState(processor);
}

// "@name" is a file in the folder, "~name" the same file reached through a link to the folder.
juce::StringArray resolve(const juce::StringArray& arguments, const TempFolder& folder,
                          const juce::File& linkToFolder)
{
    // Handles the "@" names first; the loop then turns "~in.wav" into the path of in.wav below the
    // link. That path differs as text from the one "@in.wav" gives, yet leads to the same file.
    auto resolved = inFolder(arguments, folder);
    for (auto& argument : resolved)
        if (argument.startsWith("~"))
            argument = linkToFolder.getChildFile(argument.substring(1)).getFullPathName();
    return resolved;
}

TEST(FileSafety, NoRunReplacesAFileItReadsOrWritesTwice)
{
    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        juce::StringArray expectedFragments;
    };
    // Some clashes involve names the user never typed. An impulse response written to pic.wav also
    // puts a plot at pic.png, and a render sent to the existing folder "renders" becomes
    // renders/in.wav, so those derived paths need the same checks as the typed ones.
    const Case cases[] = {
        {"render onto its input through a linked folder",
         {"@in.wav", "-o", "~in.wav"},
         {"in.wav", "the input"}},
        {"render onto its input, plainly", {"@in.wav", "-o", "@in.wav"}, {"in.wav", "the input"}},
        {"state saved over the input", {"@in.wav", "-o", "@r.wav", "--save-state", "~in.wav"}, {"the input"}},
        {"state saved over the state read",
         {"--state", "@state.bin", "--save-state", "~state.bin"},
         {"the --state file"}},
        {"plot over the picture",
         {"--image", "@pic.png", "--impulse-response", "~pic.wav"},
         {"pic.png", "plot", "picture"}},
        {"impulse response over the render",
         {"@in.wav", "-o", "@r.wav", "--impulse-response", "~r.wav"},
         {"r.wav", "same run"}},
        {"state over the render",
         {"@in.wav", "-o", "@r.wav", "--save-state", "@r.wav"},
         {"r.wav", "same run"}},
        {"state over the impulse response's plot",
         {"--impulse-response", "@ir.wav", "--save-state", "~ir.png"},
         {"ir.png", "same run"}},
        {"state onto a folder", {"--save-state", "@folder"}, {"folder", "is a folder"}},
        {"impulse response onto a folder",
         {"--impulse-response", "@folder.wav"},
         {"folder.wav", "is a folder"}},
        {"plot onto a folder", {"--impulse-response", "@plot.wav"}, {"plot.png", "is a folder"}},
        {"render onto a folder", {"@in.wav", "-o", "@renders"}, {"renders/in.wav"}},
        {"state onto a pipe", {"--save-state", "@pipe"}, {"pipe", "not a regular file"}},
        {"a pipe as input", {"@pipe", "-o", "@r.wav"}, {"pipe", "not a regular file"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The link lives in a folder of its own, so it does not appear in the snapshots of the
        // folder under test.
        TempFolder folder, links;
        writeFloatWav(folder.file("in.wav"), makeTestSignal(2, 4000, 44100.0, 1), 44100.0);
        writeTestPicture(folder.file("pic.png"));
        writeTestPicture(folder.file("ir.png"));
        const auto state = freshState();
        folder.file("state.bin").replaceWithData(state.getData(), state.getSize());
        // These folders occupy places where an output would go: the impulse response itself, the
        // plot derived from plot.wav, and the render of in.wav inside "renders".
        folder.file("folder").createDirectory();
        folder.file("folder.wav").createDirectory();
        folder.file("plot.png").createDirectory();
        folder.file("renders/in.wav").createDirectory();
        // The owner may read and write the pipe, so a refusal has to come from the kind of file,
        // not its permissions. A run that opened it would wait for another end that never comes.
        ASSERT_EQ(::mkfifo(folder.path("pipe").toRawUTF8(), 0600), 0);
        const auto link = links.file("here");
        ASSERT_TRUE(folder.file("in.wav").getParentDirectory().createSymbolicLink(link, true));
        const auto before = snapshot(folder);

        const auto run = runCli(resolve(c.arguments, folder, link));
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(run.output.contains("error")) << run.output;
        for (const auto& fragment : c.expectedFragments)
            EXPECT_TRUE(run.output.contains(fragment)) << "'" << fragment << "' missing from: " << run.output;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print the contents of the files on
        // failure.
        EXPECT_TRUE(snapshot(folder) == before) << "a file changed or appeared: " << run.output;
    }
}

TEST(FileSafety, AnotherSpellingOfANewFileIsStillOneNewFile)
{
    TempFolder folder, links;
    writeFloatWav(folder.file("in.wav"), makeTestSignal(2, 4000, 44100.0, 1), 44100.0);
    const auto link = links.file("here");
    ASSERT_TRUE(folder.file("in.wav").getParentDirectory().createSymbolicLink(link, true));

    // out.wav does not exist yet, so there is no file whose identity could be looked up, only its
    // folder under two spellings. The check must not go so far as to take two different new files
    // in that folder for one.
    const auto run = runCli({folder.path("in.wav"), "-o", link.getChildFile("out.wav").getFullPathName(),
                             "--save-state", folder.path("state.bin")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The exact list also shows that no temporary file stayed behind.
    EXPECT_EQ(folder.listFiles(), juce::StringArray({"in.wav", "out.wav", "state.bin"}));
    EXPECT_GT(readAudioFile(folder.file("out.wav")).audio.getNumSamples(), 4000);
}

// Runs the CLI with a file size limit of so many 512-byte blocks.
CliRun runCliWithSizeLimit(int blocks, const juce::StringArray& arguments)
{
    // The shell sets the limit on itself and the program inherits it through exec, which also
    // makes the exit code the program's own. The first argument after the script becomes $0, here
    // the executable, and the rest become $@, so paths need no quoting.
    juce::StringArray command{
        "/bin/sh", "-c", "ulimit -f " + juce::String(blocks) + "; exec /usr/bin/env -u DISPLAY \"$0\" \"$@\"",
        QUELLORA_RENDER_EXE};
    command.addArray(arguments);
    juce::ChildProcess process;
    CliRun run;
    if (!process.start(command))
        return run;
    // Reads to the end before waiting: a child that filled the output pipe while nobody read it
    // would never finish.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    run.exitCode = (int)process.getExitCode();
    return run;
}

TEST(FileSafety, AFullDiskFailsTheRunAndKeepsTheOldFile)
{
    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        const char* target;
        int blocks;
    };
    // The limit must be smaller than what the run writes. Eight blocks are 4096 bytes, while one
    // second of stereo at 44100 Hz takes 176400 even at two bytes a sample. The saved state has to
    // be larger than one block, 512 bytes, for its case to mean anything.
    const Case cases[] = {
        {"saved state", {"--set", "decayTime=7", "--save-state", "@old.bin"}, "old.bin", 1},
        {"render", {"@in.wav", "-o", "@old.wav"}, "old.wav", 8},
        {"impulse response", {"--impulse-response", "@old.wav"}, "old.wav", 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        writeFloatWav(folder.file("in.wav"), makeTestSignal(2, 44100, 44100.0, 2), 44100.0);
        const juce::String old = "the good old file, still wanted";
        folder.file(c.target).replaceWithText(old);

        const auto run = runCliWithSizeLimit(c.blocks, inFolder(c.arguments, folder));
        // Writing past the limit raises SIGXFSZ, which kills a process by default. An exit code of
        // 1 therefore asks the program to survive the signal, see the write fail and report it.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(run.output.contains(c.target)) << run.output;
        EXPECT_EQ(folder.file(c.target).loadFileAsString(), old);
        EXPECT_FALSE(hasTemporaryFile(folder)) << folder.listFiles().joinIntoString(" ");
    }
}

TEST(FileSafety, ASignalDuringARenderLeavesNoTemporaryFile)
{
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(signalNumber);
        TempFolder folder;
        // Long enough, in blocks of one sample, to be caught while it runs.
        writeFloatWav(folder.file("in.wav"), makeTestSignal(1, 48000 * 30, 48000.0, 3), 48000.0);
        folder.file("out.wav").replaceWithText("an earlier render");

        // env replaces itself with the renderer, so the pid from the spawn is the renderer's and
        // the signal reaches it directly. The path to env is absolute because posix_spawn does not
        // search PATH.
        juce::StringArray arguments{
            "/usr/bin/env",         "-u",      "DISPLAY", QUELLORA_RENDER_EXE, folder.path("in.wav"), "-o",
            folder.path("out.wav"), "--block", "1"};
        // The strings own the characters that argv points into. All of them are added before the
        // first pointer is taken, since growth of the vector would move them and leave the
        // pointers dangling.
        std::vector<std::string> strings;
        for (const auto& a : arguments)
            strings.push_back(a.toStdString());
        std::vector<char*> argv;
        for (auto& s : strings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);

        // Waits for the temporary file to appear, however slow the machine; then interrupts.
        bool running = true, seen = false;
        int status = 0;
        // The folder is looked at first and the process second, so leaving with both flags true
        // means the render was still running after its temporary file was seen. waitpid with
        // WNOHANG gives 0 as long as the child runs.
        while (running && !seen)
        {
            seen = hasTemporaryFile(folder);
            running = ::waitpid(pid, &status, WNOHANG) == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Must come before the kill: once waitpid has collected an ended child, its pid may belong
        // to another process.
        ASSERT_TRUE(seen && running) << "the render ended before it could be interrupted";
        ::kill(pid, signalNumber);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);

        // The process has to die of the signal itself, so that its parent can tell it was
        // interrupted. A program that cleaned up and then exited with a code of its own would fail
        // here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        EXPECT_FALSE(hasTemporaryFile(folder)) << folder.listFiles().joinIntoString(" ");
        EXPECT_EQ(folder.file("out.wav").loadFileAsString(), "an earlier render");
    }
}

} // namespace
} // namespace quellora::testing
