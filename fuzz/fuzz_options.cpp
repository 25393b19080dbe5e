// Arbitrary bytes as a command line, one argument per line, through the CLI's own option
// parser. Nothing is read or written: the parser only checks the form.
#include "CommandLine.h"
#include "FuzzSupport.h"

#include <cstring>

using namespace quellora;

namespace
{

void writeOptionSeeds(const juce::File& folder)
{
    const char* const lines[] = {
        "in.wav\n-o\nout.wav",
        "a.wav\nb.flac\n-o\nrenders\n--jobs\n4\n--bits\n32",
        "--set\ndecayTime=4.5\n--set\nanalysisMode=Textural\n--mode\nspectral\n--save-state\ns.bin",
        "--impulse-response\nir.wav\n--sample-rate\n96000\n--block\n256",
        "--analyse\npicture.png\n--mode\n2",
        "in.wav\n-o\nout.wav\n--image\npic.png\n--state\ns.bin\n--set\nshimmerHarmonicLock=on",
        "--help",
        "--list-parameters",
        "in.wav\n--output\n",
        "in\x8a.wav\n-o\nout.wav", // not UTF-8
    };
    int i = 0;
    for (const auto* text : lines)
        fuzz::writeSeed(folder, "options-" + juce::String(i++), text, std::strlen(text));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::writeSeedsIfAsked(writeOptionSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One argument per line, decoded from raw bytes as main() does.
    juce::StringArray arguments;
    const auto* bytes = reinterpret_cast<const char*>(data);
    for (size_t start = 0; start <= size;)
    {
        const auto* newline = static_cast<const char*>(std::memchr(bytes + start, '\n', size - start));
        const size_t end = newline != nullptr ? (size_t)(newline - bytes) : size;
        juce::String argument;
        const auto decoded = decodeArgument(bytes + start, end - start, argument);
        if (decoded.failed())
        {
            if (decoded.getErrorMessage().isEmpty())
                fuzz::fault();
            return 0;
        }
        arguments.add(argument);
        start = end + 1;
    }

    RenderOptions options;
    const auto result = parseCommandLine(arguments, options);
    if (result.failed())
    {
        if (result.getErrorMessage().isEmpty())
            fuzz::fault(); // a refusal always says why
        return 0;
    }

    // What was accepted is inside the ranges the render relies on.
    if (options.blockSize < 1 || options.blockSize > 65536 || options.jobs < 0 || options.jobs > 1024)
        fuzz::fault();
    if (options.sampleRate.has_value() &&
        !(*options.sampleRate >= lowestSampleRate && *options.sampleRate <= highestSampleRate))
        fuzz::fault();
    for (const auto& assignment : options.assignments)
    {
        const auto& spec = parameterTable[(size_t)assignment.index];
        if (!(assignment.value >= spec.minimum && assignment.value <= spec.maximum))
            fuzz::fault();
    }
    if (!options.showHelp && !options.listParameters && !options.inputs.isEmpty() && options.output.isEmpty())
        fuzz::fault();
    return 0;
}
