/*
 * Runs a VST3 plug-in inside Ardour by starting its command-line tools as child processes, and
 * exports what the session plays. The steps build on each other: installPlugin, create,
 * placeAudio, exportTo. The script started by create saves the session file, placeAudio edits that
 * file as XML without starting any tool, and the exporter then reads the result. The steps that
 * start a tool go through run, which gives them one private environment. Each step reports through
 * a juce::Result, and a caller should stop at the first failure because the next step relies on
 * its files.
 */
#include "support/ArdourSession.h"

namespace quellora::testing
{

namespace
{

// Tries the folders of PATH in order and returns the first match, or an empty File if there is
// none. When PATH is not set, only /usr/bin is searched.
juce::File findOnPath(const juce::String& program)
{
    juce::StringArray folders;
    folders.addTokens(juce::SystemStats::getEnvironmentVariable("PATH", "/usr/bin"), ":", "");
    for (const auto& folder : folders)
    {
        const auto candidate = juce::File(folder).getChildFile(program);
        // An empty entry, as between two colons in a row, names no folder and is skipped.
        if (folder.isNotEmpty() && candidate.existsAsFile())
            return candidate;
    }
    return {};
}

// Ardour's session files count time in superclock ticks ("a" for audio time); a length
// carries the position it starts at.
juce::String audioTime(juce::int64 samples, juce::int64 ticksPerSample)
{
    // With 5880 ticks to a sample, 100 samples become "a588000". The product is formed in 64 bits,
    // since tick counts soon outgrow 32.
    return "a" + juce::String(samples * ticksPerSample);
}

// Returns the first child with this tag whose attribute has this value, or nullptr. The child
// still belongs to its parent.
juce::XmlElement* childWithAttribute(juce::XmlElement& parent, const juce::String& tag,
                                     const juce::String& attribute, const juce::String& value)
{
    for (auto* child : parent.getChildWithTagNameIterator(tag))
        if (child->getStringAttribute(attribute) == value)
            return child;
    return nullptr;
}

// Builds a region that starts at zero and plays its sources from their beginning. The caller must
// hand the element to a parent, which then owns it.
juce::XmlElement* makeRegion(juce::int64 id, const juce::StringArray& sourceIds, const juce::String& length,
                             bool wholeFile)
{
    auto* region = new juce::XmlElement("Region");
    region->setAttribute("name", "input");
    region->setAttribute("muted", 0);
    region->setAttribute("opaque", 1);
    region->setAttribute("whole-file", wholeFile ? 1 : 0);
    region->setAttribute("start", "a0");
    // A length of "a588000" is written as "a588000@a0".
    region->setAttribute("length", length + "@a0");
    region->setAttribute("sync-position", "a0");
    region->setAttribute("ancestral-start", "a0");
    region->setAttribute("ancestral-length", "a0@a0");
    region->setAttribute("stretch", 1);
    region->setAttribute("shift", 1);
    region->setAttribute("layering-index", 0);
    // Envelope and fades are off and the amplitude scale is 1, so the region itself leaves the
    // samples unchanged.
    region->setAttribute("envelope-active", 0);
    region->setAttribute("fade-in-active", 0);
    region->setAttribute("fade-out-active", 0);
    region->setAttribute("scale-amplitude", 1);
    region->setAttribute("id", juce::String(id));
    region->setAttribute("type", "audio");
    // The order of the ids decides the channels: the first becomes source-0, the second source-1,
    // and the count goes into "channels".
    for (int channel = 0; channel < sourceIds.size(); ++channel)
    {
        region->setAttribute("source-" + juce::String(channel), sourceIds[channel]);
        region->setAttribute("master-source-" + juce::String(channel), sourceIds[channel]);
    }
    region->setAttribute("channels", sourceIds.size());
    return region;
}

} // namespace

// All or nothing: unless both programs and the scanner are found, the result is nullopt, so a
// caller never holds a partly filled set.
std::optional<ArdourTools> ArdourTools::find()
{
    ArdourTools tools;
    tools.lua = findOnPath("ardour7-lua");
    tools.exporter = findOnPath("ardour7-export");
    // The folder that holds the scanner also serves as its library path. Stopping at the first
    // match keeps the two from the same installation.
    for (const auto* folder : {"/usr/lib/ardour7", "/usr/local/lib/ardour7"})
        if (juce::File(folder).getChildFile("ardour-vst3-scanner").existsAsFile())
        {
            tools.libraries = juce::File(folder);
            tools.vst3Scanner = tools.libraries.getChildFile("ardour-vst3-scanner");
            break;
        }
    if (tools.lua == juce::File() || tools.exporter == juce::File() || tools.vst3Scanner == juce::File())
        return std::nullopt;
    return tools;
}

// Only stores its arguments. The name has to be the folder's own: for a folder called take1,
// placeAudio opens take1.ardour in it and copies audio to interchange/take1/audiofiles.
ArdourSession::ArdourSession(ArdourTools tools, const juce::File& home, const juce::File& folder)
    : tools(std::move(tools)), home(home), folder(folder), name(folder.getFileName())
{
}

// Runs one tool to its end and fails if it cannot start, does not finish or returns a non-zero
// code. The latter two messages carry the tool's output, the only trace it leaves here.
juce::Result ArdourSession::run(const juce::String& what, const juce::StringArray& command)
{
    // Ardour looks for its settings, caches and the user's plug-ins below these; no display,
    // no plug-in folders named from outside.
    const juce::StringArray isolated{"/usr/bin/env",
                                     "-u",
                                     "DISPLAY",
                                     "-u",
                                     "VST3_PATH",
                                     "HOME=" + home.getFullPathName(),
                                     "XDG_CONFIG_HOME=" + home.getChildFile(".config").getFullPathName(),
                                     "XDG_CACHE_HOME=" + home.getChildFile(".cache").getFullPathName(),
                                     "XDG_DATA_HOME=" + home.getChildFile(".local/share").getFullPathName(),
                                     "LV2_PATH=" + home.getChildFile(".lv2").getFullPathName()};
    // env takes leading NAME=value words as variables and the first other word as the program. A
    // command may therefore begin with assignments of its own, as installPlugin does with
    // LD_LIBRARY_PATH.
    juce::StringArray full(isolated);
    full.addArray(command);

    juce::ChildProcess process;
    if (!process.start(full, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return juce::Result::fail(what + ": cannot start " + full.joinIntoString(" "));
    // Read before waiting, because a child that fills the pipe would block until someone empties
    // it. The call returns when the output ends, so the 60 s below count from there.
    const auto output = process.readAllProcessOutput();
    if (!process.waitForProcessToFinish(60000))
    {
        process.kill();
        return juce::Result::fail(what + ": did not finish\n" + output);
    }
    if (process.getExitCode() != 0)
        return juce::Result::fail(what + ": exit code " + juce::String(process.getExitCode()) + "\n" +
                                  output);
    return juce::Result::ok();
}

// Has to come before create, which puts the plug-in on a track. Copying, dating back and scanning
// must keep this order, as the scanner records the times it finds.
juce::Result ArdourSession::installPlugin(const juce::File& vst3Bundle)
{
    const auto installed = home.getChildFile(".vst3").getChildFile(vst3Bundle.getFileName());
    if (!installed.getParentDirectory().createDirectory() || !vst3Bundle.copyDirectoryTo(installed))
        return juce::Result::fail("cannot copy " + vst3Bundle.getFullPathName());

    // The scanner stamps its cache with the module's time in whole seconds, and Ardour takes a
    // module newer than its cache for one changed since the scan: the copy is dated back.
    const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::minutes(1);
    for (const auto& entry :
         juce::RangedDirectoryIterator(installed, true, "*", juce::File::findFilesAndDirectories))
        entry.getFile().setLastModificationTime(before);
    // The iterator visits what lies inside the bundle but not the bundle folder itself, which is
    // dated here.
    installed.setLastModificationTime(before);
    return run("scanning the VST3",
               {"LD_LIBRARY_PATH=" + tools.libraries.getFullPathName(), tools.vst3Scanner.getFullPathName(),
                "--quiet", "--force", installed.getFullPathName()});
}

juce::Result ArdourSession::create(double sampleRate,
                                   const std::vector<std::pair<juce::String, double>>& parameters)
{
    juce::StringArray command{tools.lua.getFullPathName(),
                              juce::String(QUELLORA_SOURCE_DIR) + "/tests/support/ardour-session.lua",
                              folder.getFullPathName(),
                              name,
                              juce::String((int)sampleRate),
                              trackName};
    // Each parameter follows the fixed arguments as name=value. Seventeen decimal places let a
    // normalised value such as 1/3 arrive as the same double.
    for (const auto& [parameterName, value] : parameters)
        command.add(parameterName + "=" + juce::String(value, 17));
    return run("making the session", command);
}

// Edits the session that create saved. The XML is changed in memory and written only at the end,
// so an earlier failure leaves the session file as it was, though audio files may already have
// been copied.
juce::Result ArdourSession::placeAudio(const juce::File& left, const juce::File& right, int length,
                                       int tailLength)
{
    const auto sessionFile = folder.getChildFile(name + ".ardour");
    auto session = juce::parseXML(sessionFile);
    if (session == nullptr || !session->hasTagName("Session"))
        return juce::Result::fail("cannot read " + sessionFile.getFullPathName());
    auto* sources = session->getChildByName("Sources");
    auto* regions = session->getChildByName("Regions");
    auto* locations = session->getChildByName("Locations");
    auto* playlists = session->getChildByName("Playlists");
    auto* tempoMap = session->getChildByName("TempoMap");
    auto* config = session->getChildByName("Config");
    // The playlist is found by the track's name, the same trackName that create passes to the
    // script.
    auto* playlist =
        playlists != nullptr ? childWithAttribute(*playlists, "Playlist", "name", trackName) : nullptr;
    auto* regionFades =
        config != nullptr ? childWithAttribute(*config, "Option", "name", "use-region-fades") : nullptr;
    // The parts are checked together before anything is copied or added.
    if (sources == nullptr || regions == nullptr || locations == nullptr || playlist == nullptr ||
        tempoMap == nullptr || regionFades == nullptr)
        return juce::Result::fail(sessionFile.getFullPathName() + " lacks the parts a region needs");

    const auto sampleRate = session->getIntAttribute("sample-rate");
    // Read as a double because the number may not fit getIntAttribute's 32 bits. A double holds
    // whole numbers exactly up to 2^53.
    const auto ticksPerSecond = (juce::int64)tempoMap->getDoubleAttribute("superclocks-per-second");
    // The rate is tested first so that the remainder never divides by zero. With 480000000 ticks
    // per second, 48000 Hz gives 10000 ticks a sample, while 44100 Hz leaves a remainder and is
    // refused.
    if (sampleRate <= 0 || ticksPerSecond % sampleRate != 0)
        return juce::Result::fail("a sample is not a whole number of Ardour's ticks");
    const auto ticksPerSample = ticksPerSecond / sampleRate;

    const auto audioFiles = folder.getChildFile("interchange").getChildFile(name).getChildFile("audiofiles");
    // New ids start above the session's counter so that they cannot clash with ids handed out
    // before. From a counter of 100 the sources get 101 and 102, the regions 103 and 104 and the
    // range 105, and 106 is stored as the new counter.
    auto nextId = (juce::int64)session->getDoubleAttribute("id-counter") + 1;
    juce::StringArray sourceIds;
    for (const auto& file : {left, right})
    {
        // The source is entered by file name alone, so the file has to lie in the session's audio
        // folder. The two files need different names, or the second copy would replace the first.
        if (!file.copyFileTo(audioFiles.getChildFile(file.getFileName())))
            return juce::Result::fail("cannot copy " + file.getFullPathName() + " into the session");
        auto* source = sources->createNewChildElement("Source");
        source->setAttribute("name", file.getFileName());
        source->setAttribute("type", "audio");
        source->setAttribute("flags", "");
        source->setAttribute("id", juce::String(nextId));
        source->setAttribute("natural-position", "a0");
        source->setAttribute("channel", 0);
        source->setAttribute("origin", "");
        source->setAttribute("gain", 1);
        sourceIds.add(juce::String(nextId++));
    }

    const auto regionLength = audioTime(length, ticksPerSample);
    // Two regions over the same sources: the whole-file one is listed under Regions, the other is
    // placed on the track's playlist. Each needs an id of its own.
    regions->addChildElement(makeRegion(nextId++, sourceIds, regionLength, true));
    playlist->addChildElement(makeRegion(nextId++, sourceIds, regionLength, false));
    // The session range runs past the audio to leave room for the reverb's tail: 48000 samples
    // with a tail of 24000 end at sample 72000.
    auto* range = locations->createNewChildElement("Location");
    range->setAttribute("id", juce::String(nextId++));
    range->setAttribute("name", "session");
    range->setAttribute("start", "a0");
    range->setAttribute("end", audioTime(length + tailLength, ticksPerSample));
    range->setAttribute("flags", "IsSessionRange");
    range->setAttribute("locked", 0);
    regionFades->setAttribute("value", 0);
    // Stored only after the last id is taken, so that the counter covers them all.
    session->setAttribute("id-counter", juce::String(nextId));

    if (!session->writeTo(sessionFile))
        return juce::Result::fail("cannot write " + sessionFile.getFullPathName());
    return juce::Result::ok();
}

// Works from the session file on disk, so placeAudio must have written it first. Float output
// spares the result a rounding to integer steps.
juce::Result ArdourSession::exportTo(const juce::File& wav)
{
    return run("exporting the session", {tools.exporter.getFullPathName(), "--bitdepth", "float", "--output",
                                         wav.getFullPathName(), folder.getFullPathName(), name});
}

} // namespace quellora::testing
