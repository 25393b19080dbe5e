/*
 * Turns the inputs named on the command line into WAV files, several at a time. Planning pairs an
 * input with its output file, refuses clashes and opens the inputs once as a trial. The run then
 * holds a list of active renders on the message thread, which sets up their processors and polls
 * them, while the sample work goes on in one thread per file. A render thread shares only a
 * progress counter, a finished flag and an outcome with the message thread. Output folders have to
 * exist before the renders start, so they are created in a separate step between planning and
 * running.
 */
#include "RenderJobs.h"

#include "AudioFileIO.h"
#include "FileIdentity.h"
#include "HostRender.h"
#include "ProgressBar.h"
#include "RunFiles.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace quellora
{

// "-o renders/" names a folder even before it exists.
static bool rendersIntoFolder(const RenderOptions& options, const juce::File& output)
{
    // Several inputs force a folder; a single one gets it when the path is an existing folder or
    // ends in a separator. "/" counts on top of the platform's own separator.
    return options.inputs.size() > 1 || output.isDirectory() ||
           options.output.endsWithChar(juce::File::getSeparatorChar()) || options.output.endsWithChar('/');
}

juce::Result checkOutputName(const RenderOptions& options)
{
    if (options.inputs.isEmpty())
        return juce::Result::ok();
    // The extension includes its dot, so "take.flac" is refused, while "take.WAV" and a bare
    // "take" pass.
    const auto output = fromWorkingDirectory(options.output);
    const auto extension = output.getFileExtension();
    if (rendersIntoFolder(options, output) || extension.isEmpty() || extension.equalsIgnoreCase(".wav"))
        return juce::Result::ok();
    return juce::Result::fail("-o " + options.output +
                              ": the output is written as WAV, so its name must end in .wav, not " +
                              extension);
}

juce::Result planRenderJobs(const RenderOptions& options, std::vector<RenderJob>& jobs,
                            juce::StringArray& warnings)
{
    const auto output = fromWorkingDirectory(options.output);
    const bool intoFolder = rendersIntoFolder(options, output);
    if (intoFolder && output.existsAsFile())
        return juce::Result::fail("-o " + output.getFullPathName() + " must be a folder for several inputs");

    // outputs[i] is the identity of jobs[i].output. The two lists grow together, so jobs has to be
    // empty on entry.
    std::vector<FileIdentity> outputs;
    for (const auto& path : options.inputs)
    {
        RenderJob job{fromWorkingDirectory(path), output};
        // Only the base name survives: a/kick.aif and b/kick.wav both become kick.wav in the
        // folder, which the loop below reports as a clash.
        if (intoFolder)
            job.output = output.getChildFile(job.input.getFileNameWithoutExtension() + ".wav");
        const FileIdentity identity(job.output);
        for (size_t i = 0; i < jobs.size(); ++i)
            if (outputs[i] == identity)
                return juce::Result::fail("inputs " + jobs[i].input.getFullPathName() + " and " +
                                          job.input.getFullPathName() + " would both be written to " +
                                          job.output.getFullPathName());
        jobs.push_back(job);
        outputs.push_back(identity);
    }

    // Every input must open now: an unreadable one stops the run before anything is written.
    for (auto& job : jobs)
    {
        // The signal is dropped at the end of each pass, so planning holds at most one of them at
        // a time; the render opens its input again.
        std::unique_ptr<InputSignal> signal;
        auto result = InputSignal::open(job.input, options.sampleRate.value_or(0.0), signal);
        if (result.failed())
            return result;
        // Kept for ActiveRender::start, which passes it to the second open.
        job.inputLength = signal->getFileLength();
        if (signal->getWarning().isNotEmpty())
            warnings.add(signal->getWarning());
    }
    return juce::Result::ok();
}

juce::Result createOutputFolders(const std::vector<RenderJob>& jobs)
{
    for (const auto& job : jobs)
    {
        const auto folder = job.output.getParentDirectory();
        // Jobs that share a folder create it once, as later ones find it there. createDirectory
        // also makes missing parents. After a failure, folders already made stay.
        if (!folder.isDirectory() && folder.createDirectory().failed())
            return juce::Result::fail("cannot create the folder " + folder.getFullPathName());
    }
    return juce::Result::ok();
}

namespace
{

// One file in flight: its processor, its input and its own render thread.
class ActiveRender
{
public:
    // The job is copied but the options are only referenced, so they must outlive the render.
    ActiveRender(const RenderJob& job, const RenderOptions& options) : job(job), options(options) {}

    ~ActiveRender()
    {
        // A thread still joinable when std::thread is destroyed ends the program, and this one
        // uses the members, so it must end before they go.
        if (thread.joinable())
            thread.join();
    }

    // Message thread: builds and configures the processor, then starts the render thread.
    void start(const ProcessorSettings& settings)
    {
        // A failure here leaves no thread behind: the outcome is stored and the render counts as
        // finished, so the polling loop collects it like any other.
        auto opened = InputSignal::open(job.input, options.sampleRate.value_or(0.0), input, job.inputLength);
        if (opened.wasOk())
            opened = configureProcessor(processor, settings);
        if (opened.failed())
        {
            outcome = opened;
            finished = true;
            return;
        }
        // Used for progress only. A 10 s input at 48000 Hz with a 2.5 s tail gives 480000 + 120000
        // = 600000 samples. It is set before the thread starts.
        expectedLength = input->getLengthInSamples() +
                         (juce::int64)(processor.getTailLengthSeconds() * input->getSampleRate());
        // The thread captures this, so the object must keep its address; runRenderJobs therefore
        // holds renders by unique_ptr, and its vector can grow and erase freely.
        thread = std::thread(
            [this]
            {
                // An exception that left the thread function would terminate the whole process;
                // caught here, it costs only this file.
                try
                {
                    outcome = render();
                }
                catch (const std::exception& e)
                {
                    outcome = juce::Result::fail(job.input.getFullPathName() + ": " + e.what());
                }
                // Has to come after the outcome is written, since the message thread takes a set
                // flag as leave to collect it.
                finished = true;
            });
    }

    bool isFinished() const noexcept { return finished.load(); }
    double getProgress() const noexcept
    {
        // A finished render counts as whole even if it failed early or its counter stopped short
        // of the expected length. The length test also avoids a division by zero.
        if (finished || expectedLength <= 0)
            return finished ? 1.0 : 0.0;
        return (double)samplesDone.load() / (double)expectedLength;
    }
    // Message thread, once finished.
    juce::Result getOutcome()
    {
        // Joining makes the thread's write to outcome visible here. A render that failed in start
        // has no thread to join.
        if (thread.joinable())
            thread.join();
        return outcome;
    }

private:
    juce::Result render()
    {
        AtomicWavWriter writer(job.output, input->getSampleRate(), options.format);
        auto result = writer.open();
        if (result.failed())
            return result;

        RenderRequest request;
        request.sampleRate = input->getSampleRate();
        request.blockSize = options.blockSize;
        request.inputLength = input->getLengthInSamples();
        // Rounded to whole samples: 0.5 s at 44100 Hz gives 22050.
        request.preRollLength = std::llround(options.preRollSeconds * input->getSampleRate());
        request.samplesDone = &samplesDone;
        // Input is pulled through the first callback and finished blocks are pushed through the
        // second, both borrowing objects that outlive the call. The counter in the request is what
        // getProgress reads meanwhile.
        result = renderWithTail(
            processor, request, [this](auto& block, int n) { return input->readNext(block, n); },
            [&writer](const auto& block, int n) { return writer.write(block, n); });
        // If abandoning the output fails too, that message replaces the render's own, still
        // prefixed with the input's path.
        if (result.failed())
        {
            const auto why = writer.abandon();
            return juce::Result::fail(job.input.getFullPathName() + ": " +
                                      (why.failed() ? why : result).getErrorMessage());
        }
        // Reached only when the whole render succeeded, and a failed commit becomes the file's
        // outcome.
        return writer.commit();
    }

    RenderJob job;
    const RenderOptions& options;
    QuelloraProcessor processor;
    std::unique_ptr<InputSignal> input;
    std::thread thread;
    std::atomic<bool> finished{false};
    // Atomic because the message thread reads it for the progress bar while the render is under
    // way.
    std::atomic<juce::int64> samplesDone{0};
    juce::int64 expectedLength = 0;
    juce::Result outcome = juce::Result::ok();
};

} // namespace

juce::StringArray runRenderJobs(const std::vector<RenderJob>& jobs, const ProcessorSettings& settings,
                                const RenderOptions& options, int maxParallel)
{
    // Filled in the order renders are collected, which need not be the order of the jobs.
    juce::StringArray failures;
    std::vector<std::unique_ptr<ActiveRender>> active;
    // next is the first job not yet started; completed counts collected jobs, failed ones
    // included, so one bad file does not stop the rest.
    size_t next = 0, completed = 0;
    ProgressBar progress;
    auto* messageManager = juce::MessageManager::getInstance();

    while (completed < jobs.size())
    {
        // Tops the list up to maxParallel, which must be at least 1 for any job to start. start
        // configures on this thread, so processors are set up one after another while earlier
        // renders carry on.
        while ((int)active.size() < maxParallel && next < jobs.size())
        {
            active.push_back(std::make_unique<ActiveRender>(jobs[next++], options));
            active.back()->start(settings);
        }

        for (auto it = active.begin(); it != active.end();)
        {
            if (!(*it)->isFinished())
            {
                ++it;
                continue;
            }
            auto outcome = (*it)->getOutcome();
            if (outcome.failed())
                failures.add(outcome.getErrorMessage());
            ++completed;
            // erase returns the following element, so the iterator is advanced by hand only for
            // renders still running.
            it = active.erase(it);
        }

        // Running renders add their share: 3 files done and two at 0.5 and 0.25 make 3.75, which
        // of 8 files is about 47 %.
        double fraction = (double)completed;
        for (const auto& render : active)
            fraction += render->getProgress();
        progress.show(fraction / (double)jobs.size(),
                      juce::String(completed) + "/" + juce::String((int)jobs.size()) + " files");
        // Waits about 20 ms between polls while still delivering messages; plain sleeping would
        // hold them up. Skipped once the last job is in.
        if (completed < jobs.size())
            messageManager->runDispatchLoopUntil(20);
    }
    progress.finish();
    return failures;
}

} // namespace quellora
