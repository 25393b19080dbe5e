/*
 * Parses the soak's command line in one pass from left to right, writing straight into the
 * options. A non-empty error text is the only failure signal: the branches and the number reader
 * set it, and the end of each pass checks it. Options set before a bad argument keep their new
 * values.
 */
#include "SoakOptions.h"

namespace quellora::soak
{

juce::String soakUsage()
{
    return "usage: quellora-soak [--plugin PATH.vst3] [--seconds N | --minutes N] [--seed N] [--runs N]\n"
           "                     [--non-finite] [--beyond-maximum] [--no-editor] [--verbose]\n"
           "  Plays N seconds of audio (default 10 minutes) through the built VST3 with random block\n"
           "  sizes, automation, editor openings, pictures, state restores and sample-rate changes;\n"
           "  every run with the same seed must give the same output checksum (default 2 runs).\n";
}

bool parseSoakOptions(const juce::StringArray& args, SoakOptions& options, juce::String& error)
{
    // The built-in path comes first so that --plugin can replace it. The other defaults are those
    // already in options.
    options.plugin = juce::File(QUELLORA_SOAK_DEFAULT_PLUGIN);
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Reads the number after the current option and moves i past it, so the loop does not take
        // it for an option. Failure shows in error, not in the returned number.
        auto value = [&](double minimum) -> double
        {
            // Only digits and dots are let through, so "-5" and "1e3" are refused as not being
            // numbers.
            if (i + 1 >= args.size() || !args[i + 1].containsOnly("0123456789."))
            {
                error = arg + " needs a number";
                return -1.0;
            }
            const double v = args[++i].getDoubleValue();
            if (v < minimum)
                error = arg + " must be at least " + juce::String(minimum);
            return v;
        };
        // Without a path after it, --plugin falls through to the unknown-argument branch. Of the
        // numeric options, --minutes 0.5 stores 30 seconds and --runs 2.7 is cut to 2.
        if (arg == "--plugin" && i + 1 < args.size())
            options.plugin = juce::File::getCurrentWorkingDirectory().getChildFile(args[++i]);
        else if (arg == "--seconds")
            options.seconds = value(0.1);
        else if (arg == "--minutes")
            options.seconds = 60.0 * value(0.01);
        else if (arg == "--seed")
            options.seed = (std::uint32_t)value(0.0);
        else if (arg == "--runs")
            options.runs = (int)value(1.0);
        else if (arg == "--non-finite")
            options.nonFinite = true;
        else if (arg == "--beyond-maximum")
            options.beyondMaximum = true;
        else if (arg == "--no-editor")
            options.editor = false;
        else if (arg == "--verbose")
            options.verbose = true;
        else
            error = "unknown argument " + arg;
        // Stops at the first bad argument. error must be empty on entry, or even a good first
        // argument would fail.
        if (error.isNotEmpty())
            return false;
    }
    return true;
}

} // namespace quellora::soak
