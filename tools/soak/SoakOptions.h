#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace quellora::soak
{

struct SoakOptions
{
    juce::File plugin;
    double seconds = 600.0; // of audio, summed over every sample rate played
    std::uint32_t seed = 1;
    int runs = 2;               // identical runs whose checksums must agree
    bool nonFinite = false;     // inject NaN, +Inf and -Inf into the input at random moments
    bool editor = true;         // open and close the editor (needs an X display)
    bool beyondMaximum = false; // also send blocks longer than the prepared maximum
    bool verbose = false;
};

// Reads the command line; returns false (with a message in error) on a bad argument.
bool parseSoakOptions(const juce::StringArray& args, SoakOptions& options, juce::String& error);

juce::String soakUsage();

} // namespace quellora::soak
