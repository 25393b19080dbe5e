// quellora-render: renders audio files through the Quellora processor as a host would.
#include "AnalysisJson.h"
#include "AudioFileIO.h"
#include "CommandLine.h"
#include "HostRender.h"
#include "ImpulseResponsePlot.h"
#include "Interruption.h"
#include "ProcessorSetup.h"
#include "RenderJobs.h"
#include "RunFiles.h"

#include <cstring>
#include <iostream>
#include <thread>

namespace quellora
{
namespace
{

// A run that was understood but failed exits with 1, a refused command line with 2, so a calling
// script can tell them apart.
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

void reportError(const juce::String& message)
{
    std::cerr << "quellora-render: error: " << message << std::endl;
}

// Waits inside configureProcessor until the analysis is active, then prints it. Only the JSON goes
// to standard output and errors go to standard error, so the output can be piped into a parser.
int printAnalysis(const ProcessorSettings& settings)
{
    QuelloraProcessor processor;
    auto result = configureProcessor(processor, settings);
    if (result.failed())
    {
        reportError(result.getErrorMessage());
        return exitFailure;
    }
    std::cout << juce::JSON::toString(analysisToJson(readActiveResult(processor))) << std::endl;
    return 0;
}

// Sets up a processor of its own from the same settings as the render jobs and chains its steps
// through one result: the first failure skips what follows, and its message goes back to the
// caller.
juce::Result writeImpulseResponse(const RenderOptions& options, const ProcessorSettings& settings)
{
    QuelloraProcessor processor;
    auto result = configureProcessor(processor, settings);
    ImpulseResponse response;
    if (result.wasOk())
        result = renderImpulseResponse(processor, options.sampleRate.value_or(48000.0), options.blockSize,
                                       response);
    if (result.failed())
        return result;

    const auto wavFile = fromWorkingDirectory(options.impulseResponseFile);
    const auto plotFile = impulseResponsePlotFile(wavFile);
    const auto decay = measureDecay(response);
    result = writeWavFile(wavFile, response.audio, response.sampleRate, options.format);
    if (result.wasOk())
        result = writePngFile(plotFile, drawImpulseResponsePlot(response, decay));
    // Length is samples divided by rate: 144000 samples at 48000 Hz print as 3.00 s.
    if (result.wasOk())
        std::cout << wavFile.getFullPathName() << ": "
                  << juce::String(response.audio.getNumSamples() / response.sampleRate, 2) << " s, RT60 "
                  << describeRt60(decay) << "; plot " << plotFile.getFullPathName() << std::endl;
    return result;
}

// Captures the state from a freshly configured processor, so what is saved is the state file,
// preset, mode and assignments combined, after any picture's analysis has finished.
juce::Result writeState(const RenderOptions& options, const ProcessorSettings& settings)
{
    QuelloraProcessor processor;
    auto result = configureProcessor(processor, settings);
    if (result.failed())
        return result;
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    return writeFileAtomically(fromWorkingDirectory(options.saveStateFile), state.getData(), state.getSize());
}

// Returns the exit status. Requests that only print text are answered before the settings load, so
// a bad state file or picture cannot fail them there.
int run(const juce::StringArray& arguments)
{
    RenderOptions options;
    auto result = parseCommandLine(arguments, options);
    if (result.wasOk())
        result = checkOutputName(options);
    if (result.failed())
    {
        reportError(result.getErrorMessage());
        return exitUsage;
    }
    if (options.showHelp)
    {
        std::cout << usageText();
        return 0;
    }
    if (options.showVersion)
    {
        std::cout << versionText() << std::endl;
        return 0;
    }
    if (options.listParameters)
    {
        std::cout << describeParameterTable();
        return 0;
    }
    if (options.listPresets)
    {
        std::cout << describeFactoryPresets();
        return 0;
    }

    ProcessorSettings settings;
    result = loadProcessorSettings(options, settings);
    if (result.failed())
    {
        reportError(result.getErrorMessage());
        return exitFailure;
    }
    if (settings.warning.isNotEmpty())
        std::cerr << "quellora-render: warning: " << settings.warning << std::endl;

    // An analysis request ends here, before jobs are planned or folders created.
    if (options.analysePicture.isNotEmpty())
        return printAnalysis(settings);

    std::vector<RenderJob> jobs;
    juce::StringArray warnings;
    result = planRenderJobs(options, jobs, warnings);
    // Folders are created only after the planned files have passed their check, so a refused run
    // stops before that step.
    if (result.wasOk())
        result = checkRunFiles(options, jobs);
    if (result.wasOk())
        result = createOutputFolders(jobs);
    // Warnings are printed before the result is looked at, so they reach the user even when
    // planning failed.
    for (const auto& warning : warnings)
        std::cerr << "quellora-render: warning: " << warning << std::endl;
    if (result.failed())
    {
        reportError(result.getErrorMessage());
        return exitFailure;
    }

    // hardware_concurrency may return 0 when the count is unknown; the lower bound keeps at least
    // one worker. A positive job count from the options takes precedence.
    const int cores = juce::jmax(1, (int)std::thread::hardware_concurrency());
    juce::StringArray failures =
        runRenderJobs(jobs, settings, options, options.jobs > 0 ? options.jobs : cores);
    // Runs only when no job reported a failure. A failure here is added to the list, which in turn
    // skips saving the state below.
    if (failures.isEmpty() && options.impulseResponseFile.isNotEmpty())
        if (auto written = writeImpulseResponse(options, settings); written.failed())
            failures.add(written.getErrorMessage());
    if (failures.isEmpty() && options.saveStateFile.isNotEmpty())
        if (auto written = writeState(options, settings); written.failed())
            failures.add(written.getErrorMessage());

    for (const auto& failure : failures)
        reportError(failure);
    return failures.isEmpty() ? 0 : exitFailure;
}

} // namespace
} // namespace quellora

int main(int argc, char* argv[])
{
    // The processor's analyser posts its results to the message thread; no display is needed.
    const juce::ScopedJuceInitialiser_GUI juce;
    quellora::removeTemporariesOnSignals();
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
    {
        juce::String argument;
        // Each argument must decode before any is interpreted; a failure ends with 2, the same
        // status as exitUsage.
        if (auto decoded = quellora::decodeArgument(argv[i], std::strlen(argv[i]), argument);
            decoded.failed())
        {
            std::cerr << "quellora-render: error: " << decoded.getErrorMessage() << std::endl;
            return 2;
        }
        arguments.add(argument);
    }
    try
    {
        return quellora::run(arguments);
    }
    catch (const std::exception& e)
    {
        std::cerr << "quellora-render: error: " << e.what() << std::endl;
        return 1;
    }
}
