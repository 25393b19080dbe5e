/*
 * Turns the argument list into a RenderOptions record, and supplies the usage and version texts.
 * Raw bytes become a string through decodeArgument; parseCommandLine then walks the strings with
 * an ArgumentCursor, checks each value for form and range, and ends with a check of how the
 * options go together. Failures travel as a juce::Result whose message names the option or the
 * problem, and the first one ends the walk. File names are stored as given, without a look at the
 * file system.
 */
#include "CommandLine.h"

#include "core/Utf8Text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace quellora
{

namespace
{

// Walks the argument list; each option that takes a value fetches it from here.
class ArgumentCursor
{
public:
    // Keeps a reference, so the array must outlive the cursor.
    explicit ArgumentCursor(const juce::StringArray& arguments) : arguments(arguments) {}

    bool atEnd() const { return position >= arguments.size(); }
    // Moves on by one with each call; callers test atEnd() first, because past the end a
    // StringArray yields an empty string that looks like an argument.
    juce::String next() { return arguments[position++]; }

    // Takes the next argument as it stands, even one that begins with a dash: "-o --bits" makes
    // "--bits" the output name. When nothing is left, result keeps its old content, so an option
    // given without its value does not clear the field it was meant for.
    juce::Result value(const juce::String& option, juce::String& result)
    {
        if (atEnd())
            return juce::Result::fail(option + " needs a value");
        result = next();
        return juce::Result::ok();
    }

private:
    const juce::StringArray& arguments;
    // Index of the argument that next() hands out.
    int position = 0;
};

// Writes result only on success, so the caller's default survives a refused value. Surrounding
// blanks are ignored, but the error message quotes the text as it was typed.
juce::Result parseWholeNumber(const juce::String& option, const juce::String& text, int lowest, int highest,
                              int& result)
{
    const auto trimmed = text.trim();
    // The digit test refuses signs, decimals and trailing units before any conversion. Nine digits
    // at most keep the value at 999999999 or less, which fits an int, so getIntValue cannot
    // overflow before the range is compared. Leading zeros count towards the nine: "0512" gives
    // 512, "0000000512" is refused.
    if (trimmed.isEmpty() || !trimmed.containsOnly("0123456789") || trimmed.length() > 9 ||
        trimmed.getIntValue() < lowest || trimmed.getIntValue() > highest)
        return juce::Result::fail(option + " takes a whole number from " + juce::String(lowest) + " to " +
                                  juce::String(highest) + ", got '" + text + "'");
    result = trimmed.getIntValue();
    return juce::Result::ok();
}

constexpr double longestPreRollSeconds = 10.0;

// Accepts what strtod accepts, so "0.25", ".25" and "1e1" (10 seconds) all pass. Both ends of the
// range are allowed, and result changes only on success.
juce::Result parseSeconds(const juce::String& option, const juce::String& text, double highest,
                          double& result)
{
    const auto utf8 = text.trim().toStdString();
    // strtod sets this to the first character it did not use. For "1.5s" it points at the "s",
    // which is short of the end of the text, so the value is refused instead of being read as 1.5.
    char* end = nullptr;
    const double value = utf8.empty() ? 0.0 : std::strtod(utf8.c_str(), &end);
    // The empty test comes first because end is still null then. strtod also understands "inf" and
    // "nan"; the finite test is needed for "nan" above all, since both range comparisons are false
    // for it.
    if (utf8.empty() || end != utf8.c_str() + utf8.size() || !std::isfinite(value) || value < 0.0 ||
        value > highest)
        return juce::Result::fail(option + " takes seconds from 0 to " + juce::String(highest) + ", got '" +
                                  text + "'");
    result = value;
    return juce::Result::ok();
}

// Matches the exact spelling, without trimming or ignoring case, and leaves format alone when
// nothing matches.
juce::Result parseBits(const juce::String& text, SampleFormat& format)
{
    if (text == "24")
        format = SampleFormat::int24;
    else if (text == "32" || text == "32f" || text == "float")
        format = SampleFormat::float32;
    else
        return juce::Result::fail("--bits takes 24 (integer PCM) or 32 (float), got '" + text + "'");
    return juce::Result::ok();
}

// Runs once all arguments are read, so the order in which options were typed does not matter. The
// order of the tests does: each one relies on the cases settled above it.
juce::Result checkCombination(const RenderOptions& o)
{
    // A request for information wins over everything else, so "--help" together with an input and
    // no -o still succeeds. A malformed value elsewhere has already failed in parseCommandLine by
    // then.
    if (o.showHelp || o.showVersion || o.listParameters || o.listPresets)
        return juce::Result::ok();
    if (o.analysePicture.isNotEmpty())
    {
        // factoryPreset is an optional, so this asks whether a preset was given at all; preset 0
        // counts as given.
        if (!o.inputs.isEmpty() || o.image.isNotEmpty() || !o.assignments.empty() || o.factoryPreset ||
            o.stateFile.isNotEmpty() || o.saveStateFile.isNotEmpty() || o.impulseResponseFile.isNotEmpty() ||
            o.output.isNotEmpty())
            return juce::Result::fail(
                "--analyse prints one analysis and takes only --mode besides its picture");
        return juce::Result::ok();
    }
    // An impulse response or a saved state is work enough without an input. A picture or a preset
    // alone is not: it only changes settings that nothing would then use.
    if (o.inputs.isEmpty() && o.impulseResponseFile.isEmpty() && o.saveStateFile.isEmpty())
        return juce::Result::fail("nothing to do: give an input file, --impulse-response or --save-state "
                                  "(see --help)");
    // Holds even when --impulse-response is given too, because that option names only its own
    // file: "in.wav --impulse-response ir.wav" still needs -o.
    if (!o.inputs.isEmpty() && o.output.isEmpty())
        return juce::Result::fail("-o is needed: an output WAV for one input, a folder for several");
    if (o.impulseResponseFile.endsWithIgnoreCase(".png"))
        return juce::Result::fail("--impulse-response names the WAV; its plot is written beside it as .png");
    // Some other job exists at this point, such as --impulse-response, and it has its own file
    // name. An -o beside it would have nothing to receive.
    if (o.inputs.isEmpty() && o.output.isNotEmpty())
        return juce::Result::fail("-o names the output of an input file, but no input was given");
    return juce::Result::ok();
}

} // namespace

// The length is tested first because fromUTF8 takes an int, and a larger size_t would not survive
// the cast. A zero byte is refused because it would end the string early and so name a different
// file. argument is written only on success.
juce::Result decodeArgument(const char* bytes, size_t numBytes, juce::String& argument)
{
    // JUCE's own check lets overlong forms through, which its strings then mis-size.
    if (numBytes > (size_t)std::numeric_limits<int>::max() || std::memchr(bytes, 0, numBytes) != nullptr ||
        !isWellFormedUtf8(bytes, numBytes))
        return juce::Result::fail("an argument is not valid UTF-8 text");
    argument = juce::String::fromUTF8(bytes, (int)numBytes);
    return juce::Result::ok();
}

// Fills options as it goes, so after a failure it holds whatever came before the bad argument and
// should be dropped. A repeated option overwrites its earlier value, while --set and inputs pile
// up in the order given. A juce::Result converts to true when it is ok, which lets the branches
// below chain fetching and parsing with && and keep the first error in result.
juce::Result parseCommandLine(const juce::StringArray& arguments, RenderOptions& options)
{
    ArgumentCursor cursor(arguments);
    while (!cursor.atEnd())
    {
        const auto argument = cursor.next();
        juce::String value;
        auto result = juce::Result::ok();

        if (argument == "-h" || argument == "--help")
            options.showHelp = true;
        else if (argument == "--version")
            options.showVersion = true;
        else if (argument == "--list-parameters")
            options.listParameters = true;
        else if (argument == "--list-presets")
            options.listPresets = true;
        else if (argument == "--preset")
        {
            // Parsed into a local first, so that factoryPreset stays empty unless the name was
            // accepted.
            int preset = 0;
            if ((result = cursor.value(argument, value)) && (result = parsePresetName(value, preset)))
                options.factoryPreset = preset;
        }
        else if (argument == "-o" || argument == "--output")
            result = cursor.value(argument, options.output);
        else if (argument == "--image")
            result = cursor.value(argument, options.image);
        else if (argument == "--state")
            result = cursor.value(argument, options.stateFile);
        else if (argument == "--save-state")
            result = cursor.value(argument, options.saveStateFile);
        else if (argument == "--analyse" || argument == "--analyze")
            result = cursor.value(argument, options.analysePicture);
        else if (argument == "--impulse-response")
            result = cursor.value(argument, options.impulseResponseFile);
        else if (argument == "--mode")
        {
            // An unset mode has to stay distinct from mode 0, hence the local and the optional.
            int mode = 0;
            if ((result = cursor.value(argument, value)) && (result = parseAnalysisMode(value, mode)))
                options.mode = mode;
        }
        else if (argument == "--set")
        {
            ParameterAssignment assignment;
            if ((result = cursor.value(argument, value)) &&
                (result = parseParameterAssignment(value, assignment)))
                options.assignments.push_back(assignment);
        }
        else if (argument == "--block")
        {
            // The lower limit matters: with a block size of 0 the loops in renderWithTail would
            // never advance.
            if ((result = cursor.value(argument, value)))
                result = parseWholeNumber(argument, value, 1, 65536, options.blockSize);
        }
        else if (argument == "--sample-rate")
        {
            int rate = 0;
            if ((result = cursor.value(argument, value)) &&
                (result = parseWholeNumber(argument, value, lowestSampleRate, highestSampleRate, rate)))
                options.sampleRate = (double)rate;
        }
        else if (argument == "--bits")
        {
            if ((result = cursor.value(argument, value)))
                result = parseBits(value, options.format);
        }
        else if (argument == "--pre-roll")
        {
            if ((result = cursor.value(argument, value)))
                result = parseSeconds(argument, value, longestPreRollSeconds, options.preRollSeconds);
        }
        else if (argument == "--jobs")
        {
            // The default 0 stands for one job per core and cannot be typed, since the range
            // starts at 1.
            if ((result = cursor.value(argument, value)))
                result = parseWholeNumber(argument, value, 1, 1024, options.jobs);
        }
        else if (argument.startsWith("-") && argument.length() > 1)
            result = juce::Result::fail("unknown option '" + argument + "' (see --help)");
        else
            options.inputs.add(argument);

        if (result.failed())
            return result;
    }
    return checkCombination(options);
}

juce::String usageText()
{
    // The limits and defaults here are plain text. They have to be changed by hand along with
    // RenderOptions (512, 0.1, 24-bit) and longestPreRollSeconds (10).
    return "usage: quellora-render [options] INPUT... -o OUTPUT\n"
           "       quellora-render --analyse PICTURE [--mode MODE]\n"
           "       quellora-render [options] --impulse-response OUT.wav\n"
           "\n"
           "Renders WAV, AIFF or FLAC files through the Quellora reverb exactly as a host plays them back,\n"
           "with the reverb tail appended until it has decayed (at most 20 s).\n"
           "\n"
           "  -o, --output PATH          output .wav for one input; a folder for several inputs\n"
           "                             (missing output folders are created)\n"
           "  --preset NAME              start from a factory preset (see --list-presets); --set\n"
           "                             changes it further\n"
           "  --set ID=VALUE             set a parameter in its own unit, percentages as 50 or 50%\n"
           "                             (repeatable; see --list-parameters)\n"
           "  --image PICTURE            analyse a picture (PNG, JPEG, BMP, GIF); the render waits for it\n"
           "  --mode MODE                analysis mode: Chromatic, Structural, Spectral, Textural or 0-3\n"
           "  --state FILE               load a saved state block (the bytes the plug-in saves)\n"
           "  --save-state FILE          write the state block after all settings\n"
           "  --analyse PICTURE          print the picture's analysis record as JSON and exit\n"
           "  --impulse-response FILE    render the impulse response to FILE and a plot to FILE.png\n"
           "  --block N                  block size of the render (default 512)\n"
           "  --sample-rate HZ           render at this rate, resampling the input (default: the file's;\n"
           "                             48000 for --impulse-response)\n"
           "  --bits 24|32               24-bit integer (default) or 32-bit float WAV\n"
           "  --pre-roll SECONDS         silence played after preparing and before the input, as a host\n"
           "                             does; not written out (default 0.1, 0 to 10)\n"
           "  --jobs N                   inputs rendered at once (default: one per core)\n"
           "  --list-parameters          print the parameter IDs, ranges and defaults\n"
           "  --list-presets             print the factory presets\n"
           "  --version                  print the version and exit\n"
           "  -h, --help                 this text\n"
           "\n"
           "Exit code 0 only when every requested file was written; on an error nothing is written.\n";
}

juce::String versionText()
{
    // The first literal is made a juce::String because two character literals cannot be joined
    // with +.
    return juce::String("quellora-render ") + JucePlugin_VersionString;
}

} // namespace quellora
