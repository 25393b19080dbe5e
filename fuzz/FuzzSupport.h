#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace quellora::fuzz
{

// JUCE's message machinery, up once for the whole run as inside a host; never torn down, so
// no input runs during shutdown.
inline void bringUpJuce()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    (void)juce;
}

// A found fault ends the run with a crash, which libFuzzer records with its input.
[[noreturn]] inline void fault()
{
    std::abort();
}

// With QUELLORA_FUZZ_WRITE_SEEDS naming a folder, a target writes the small inputs it starts
// from into that folder and ends: the seeds are made by the project's own code, not kept as
// opaque files.
inline void writeSeedsIfAsked(const std::function<void(const juce::File& folder)>& writeSeeds)
{
    const auto* folderName = std::getenv("QUELLORA_FUZZ_WRITE_SEEDS");
    if (folderName == nullptr || *folderName == 0)
        return;
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(folderName));
    folder.createDirectory();
    writeSeeds(folder);
    std::exit(0);
}

inline void writeSeed(const juce::File& folder, const juce::String& name, const void* data, size_t size)
{
    folder.getChildFile(name).replaceWithData(data, size);
}

} // namespace quellora::fuzz
