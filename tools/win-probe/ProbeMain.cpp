// quellora-vst3-probe: loads a Quellora.vst3 bundle as a VST3 host would and checks what the
// host sees: factory and class information, buses and parameters, audio through the
// processor, the saved state and (on Windows) the editor. Exits 0 only when every check holds.
//
//   quellora-vst3-probe BUNDLE [--out DIR] [--restore STATE_FILE] [--editor]
//   quellora-vst3-probe BUNDLE --time
//   quellora-vst3-probe --compare DIR_A DIR_B [--tolerance T]
// --time prints the real-time factor (seconds of stereo noise per second of processing) at
// defaults and with the shimmer full, for blocks of 64, 256 and 1024, as "rtf SETTING BLOCK X".
#include "CheckList.h"
#include "EditorCheck.h"
#include "FactoryReport.h"
#include "PluginModule.h"
#include "SignalFiles.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

using namespace quellora::probe;

namespace
{

// Also the number of frames in one second of warm-up noise in timeInstances.
constexpr double sampleRate = 48000.0; // the rate makeSine is tuned to
// 48000 samples make 93 full blocks and a last one of 384, so each run also covers a block shorter
// than the maximum.
constexpr int blockSize = 512;
constexpr size_t signalLength = 48000;
constexpr int editorWidth = 1100, editorHeight = 720;

// Normalised values for a run away from the defaults, by parameter title.
const std::map<std::string, double> steeredSettings{
    {"Decay Time", 0.55},     {"Pre-Delay", 0.4},  {"Diffusion", 0.75},
    {"Stereo Width", 0.8},    {"HF Damping", 0.3}, {"Wet/Dry", 0.7},
    {"Shimmer Amount", 0.35}, {"Mod Depth", 0.5},  {"Mod Rate", 0.3}};

// After a successful parse exactly one of bundle and compareA is set, and main picks the mode by
// that.
struct Options
{
    std::string bundle, outDir = ".", restoreFile, compareA, compareB;
    bool editor = false, time = false;
    double tolerance = 1.0e-4;
};

// Three significant digits, which fit the buffer for any double: 0.00001234 gives "1.23e-05".
std::string formatDifference(double difference)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.3g", difference);
    return buffer;
}

// Runs the checks on one bundle. Instances live only inside withInstance, so what one run passes
// to another (the saved state, the steered signal) is copied out into locals of runInstances.
class Probe
{
public:
    Probe(const Options& options, CheckList& checks) : options(options), checks(checks) {}

    void run()
    {
        // Locals are destroyed in reverse order, so the library unloads only after the report and
        // every instance are gone.
        PluginModule module(options.bundle);
        if (!checks.expect(module.isLoaded(), "loads " + module.getBinaryPath() + " " + module.getError()))
            return;

        FactoryReport report(*module.getFactory(), checks);
        // Without an effect class neither branch runs, but the report is still written. With
        // --time the measurements replace the audio, state and editor checks.
        if (report.getEffectClass() && options.time)
            timeInstances(*module.getFactory(), *report.getEffectClass());
        else if (report.getEffectClass())
            runInstances(*module.getFactory(), report);
        // Written last, because runInstances still hands the report an instance to describe.
        checks.expect(writeBytes(path("factory.txt"),
                                 std::vector<char>(report.getText().begin(), report.getText().end())),
                      "factory report written");
    }

private:
    // The folder must already exist, since writing a file through an ofstream doesn't create one.
    std::string path(const std::string& name) const { return options.outDir + "/" + name; }

    // A fresh, prepared instance for each run, so that no run hears another's tail.
    void withInstance(Steinberg::IPluginFactory& factory, const Steinberg::FUID& effect,
                      const std::string& what, const std::function<void(PluginInstance&)>& use)
    {
        PluginInstance instance(factory, effect.toTUID(), host);
        // An instance that failed its setup never reaches use, because its interface pointers may
        // be null. The instance is destroyed on return, before the host that it was given.
        if (checks.expect(instance.isValid(), what + ": instance created " + instance.getError()))
            use(instance);
    }

    // After a restore the controller shows the values that the state holds.
    void checkSettings(const PluginInstance& instance, const std::string& what)
    {
        double worst = 0.0;
        // A title that the controller lacks reads as -1, which is far beyond the limit: for "Mod
        // Rate" at 0.3 the difference is 1.3. A renamed parameter therefore fails the check.
        for (const auto& [title, value] : steeredSettings)
            worst = std::max(worst, std::fabs(instance.getNormalised(title) - value));
        // The percentages snap to their 0.1 steps.
        checks.expect(worst <= 1.0e-3,
                      what + " holds the settings sent to the processor, off by " + formatDifference(worst));
    }

    void checkOutput(const std::string& name, const StereoSignal& output)
    {
        // This has to be a check of its own, because peakOf passes over NaN samples.
        checks.expect(allFinite(output), name + ": every sample finite");
        const auto peak = peakOf(output);
        // The lower bound rejects output that is silent or almost so, the upper one output beyond
        // full scale.
        checks.expect(peak > 1.0e-6f && peak <= 1.0f,
                      name + ": peak " + formatDifference(peak) + " within (0, 1]");
        checks.expect(writeSignal(path(name + ".f32"), output), name + ": written");
    }

    void runInstances(Steinberg::IPluginFactory& factory, FactoryReport& report)
    {
        const auto& effect = *report.getEffectClass();
        withInstance(
            factory, effect, "impulse-default",
            [&](PluginInstance& instance)
            {
                // The first instance also serves the report, and is described before prepare
                // activates it.
                report.describeInstance(instance, checks);
                if (checks.expect(instance.prepare(sampleRate, blockSize), "stereo 32-bit processing set up"))
                    checkOutput("impulse-default", instance.process(makeImpulse(signalLength), {}));
            });

        // Filled by the sine run and read by the round trip after it, so these two runs must keep
        // their order.
        std::vector<char> state;
        withInstance(factory, effect, "sine-steered",
                     [&](PluginInstance& instance)
                     {
                         if (!instance.prepare(sampleRate, blockSize))
                             return;
                         checkOutput("sine-steered",
                                     instance.process(makeSine(signalLength), steeredSettings));
                         // Taken after the audio, because the settings reach the processor only
                         // with the first block. Before that the state would hold the defaults.
                         state = instance.getState();
                         checks.expect(!state.empty() && writeBytes(path("state.bin"), state),
                                       "state of " + std::to_string(state.size()) + " bytes written");
                     });

        withInstance(factory, effect, "state round trip",
                     [&](PluginInstance& instance)
                     {
                         // No prepare is needed here, since saving and restoring the state
                         // involves no audio.
                         checks.expect(instance.setState(state) && instance.getState() == state,
                                       "a saved state restores and saves again byte for byte");
                         checkSettings(instance, "the saved state");
                     });

        // Kept beyond its run as the reference for checkRestore. It stays empty when the run
        // couldn't be prepared.
        StereoSignal steered;
        withInstance(factory, effect, "impulse-steered",
                     [&](PluginInstance& instance)
                     {
                         if (!instance.prepare(sampleRate, blockSize))
                             return;
                         steered = instance.process(makeImpulse(signalLength), steeredSettings);
                         checkOutput("impulse-steered", steered);
                     });

        if (!options.restoreFile.empty())
            checkRestore(factory, effect, steered);

        if (options.editor)
            withInstance(factory, effect, "editor",
                         [&](PluginInstance& instance)
                         { checkEditor(instance, editorWidth, editorHeight, path("editor.bmp"), checks); });
    }

    // Each setting and block size on a fresh instance: a second of warm-up, then the fastest of
    // five repeats of 20 seconds (the one least disturbed by the rest of the machine).
    void timeInstances(Steinberg::IPluginFactory& factory, const Steinberg::FUID& effect)
    {
        // A value of 1.0 is the top of the normalised range, so the second setting runs the
        // shimmer at its full amount.
        const std::pair<const char*, std::map<std::string, double>> settings[] = {
            {"defaults", {}}, {"shimmer-100", {{"Shimmer Amount", 1.0}}}};
        // Both signals are made once and shared by all six runs: 48000 frames to warm up and
        // 960000 to measure.
        const auto warmUp = makeNoise((size_t)sampleRate), noise = makeNoise((size_t)(20 * sampleRate));
        for (const auto& [name, values] : settings)
            for (const int block : {64, 256, 1024})
                withInstance(factory, effect, std::string("timing ") + name,
                             [&](PluginInstance& instance)
                             {
                                 if (!checks.expect(instance.prepare(sampleRate, block),
                                                    std::string(name) + ", block " + std::to_string(block)))
                                     return;
                                 // The warm-up carries the settings. The later calls pass none, so
                                 // the values stay as sent here and no change falls into the
                                 // measured time.
                                 instance.process(warmUp, values);
                                 // An unmeasured pass that also allocates the output, so that the
                                 // repeats can write into the same memory.
                                 auto output = instance.process(noise, {});
                                 double fastest = 1.0e300;
                                 for (int repeat = 0; repeat < 5; ++repeat)
                                 {
                                     // steady_clock can't be set back or forward during a run, as
                                     // the system time can.
                                     const auto start = std::chrono::steady_clock::now();
                                     instance.processInto(noise, {}, output);
                                     const std::chrono::duration<double> took =
                                         std::chrono::steady_clock::now() - start;
                                     fastest = std::min(fastest, took.count());
                                 }
                                 // 20 seconds of signal processed in 0.5 seconds print as 40.0.
                                 std::printf("rtf %s %d %.1f\n", name, block, 20.0 / fastest);
                                 // Flushed at once, so that each result shows while the longer
                                 // runs go on, even when the output is piped.
                                 std::fflush(stdout);
                             });
    }

    // A state saved elsewhere (by the other platform's build) must restore, save again unchanged
    // and steer the sound exactly as the settings that it holds.
    void checkRestore(Steinberg::IPluginFactory& factory, const Steinberg::FUID& effect,
                      const StereoSignal& steered)
    {
        // A file that can't be read and an empty one are told apart by readBytes, but neither is a
        // state to restore.
        const auto bytes = readBytes(options.restoreFile);
        if (!checks.expect(bytes.has_value() && !bytes->empty(), "reads the state " + options.restoreFile))
            return;
        withInstance(factory, effect, "impulse-restored",
                     [&](PluginInstance& instance)
                     {
                         if (!checks.expect(instance.setState(*bytes), "the other build's state restores"))
                             return;
                         // Compared before any audio runs, so the bytes reflect the restore alone.
                         checks.expect(instance.getState() == *bytes, "and saves again byte for byte");
                         checkSettings(instance, "the other build's state");
                         if (!instance.prepare(sampleRate, blockSize))
                             return;
                         // No settings are passed, so whatever differs from the default sound
                         // comes from the restored state.
                         const auto restored = instance.process(makeImpulse(signalLength), {});
                         checkOutput("impulse-restored", restored);
                         const auto difference = maxDifference(restored, steered);
                         // maxDifference gives -1 for unequal lengths, hence the lower bound. An
                         // empty steered signal from a failed run is caught by it too.
                         checks.expect(difference >= 0.0 && difference <= options.tolerance,
                                       "restored settings sound as set ones, difference " +
                                           formatDifference(difference));
                     });
    }

    // Held by reference, so options and checks must outlive the probe. main owns both.
    const Options& options;
    CheckList& checks;
    HostApplication host;
};

// Compares two probe output folders: the factory reports must be identical and every signal
// within the tolerance; a restored run is compared with the other side's steered run.
void compareOutputs(const Options& options, CheckList& checks)
{
    const auto& a = options.compareA;
    const auto& b = options.compareB;
    const auto reportA = readBytes(a + "/factory.txt"), reportB = readBytes(b + "/factory.txt");
    // Both files must have been read: two missing reports don't count as identical.
    checks.expect(reportA && reportB && *reportA == *reportB,
                  "factory, class, bus and parameter reports identical");

    // The first three pairs match like with like. The last two cross over, each side's restored
    // run against the steered run of the side where its state was saved.
    const std::pair<std::string, std::string> pairs[] = {
        {a + "/impulse-default.f32", b + "/impulse-default.f32"},
        {a + "/sine-steered.f32", b + "/sine-steered.f32"},
        {a + "/impulse-steered.f32", b + "/impulse-steered.f32"},
        {a + "/impulse-restored.f32", b + "/impulse-steered.f32"},
        {b + "/impulse-restored.f32", a + "/impulse-steered.f32"},
    };
    for (const auto& [first, second] : pairs)
    {
        const auto x = readSignal(first), y = readSignal(second);
        // A folder has a restored signal only after a run with --restore, so its absence is no
        // failure. Any other missing file fails the next check.
        if (!x && first.find("restored") != std::string::npos)
            continue;
        if (!checks.expect(x && y, "reads " + first + " and " + second))
            continue;
        const auto difference = maxDifference(*x, *y);
        // Signals of different length give -1 and fail, whatever the tolerance.
        checks.expect(difference >= 0.0 && difference <= options.tolerance,
                      first + " vs " + second + ": max difference " + formatDifference(difference));
    }
    // Only a note: the states may differ in their bytes without changing the exit code.
    const auto stateA = readBytes(a + "/state.bin"), stateB = readBytes(b + "/state.bin");
    std::printf("note saved states are %s\n",
                stateA && stateB && *stateA == *stateB ? "byte-identical" : "different");
}

// Returns false for an unknown option, a missing value or a second bundle, and main then prints
// the usage.
bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // An option that takes a value but stands last matches no branch and ends in the final
        // else.
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue)
            options.outDir = argv[++i];
        else if (arg == "--restore" && hasValue)
            options.restoreFile = argv[++i];
        else if (arg == "--editor")
            options.editor = true;
        else if (arg == "--time")
            options.time = true;
        else if (arg == "--tolerance" && hasValue)
            options.tolerance = std::atof(argv[++i]);
        else if (arg == "--compare" && i + 2 < argc)
        {
            options.compareA = argv[++i];
            options.compareB = argv[++i];
        }
        else if (arg.rfind("--", 0) != 0 && options.bundle.empty())
            options.bundle = arg;
        else
            return false;
    }
    // The two negations turn the strings into booleans, so != acts as an exclusive or: a bundle
    // alone or a comparison alone is accepted, both or neither is refused.
    return !options.bundle.empty() != !options.compareA.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
    {
        std::fprintf(stderr,
                     "usage: %s BUNDLE [--out DIR] [--restore STATE_FILE] [--editor]\n"
                     "       %s BUNDLE --time\n"
                     "       %s --compare DIR_A DIR_B [--tolerance T]\n",
                     argv[0], argv[0], argv[0]);
        // 2 marks a wrong command line, apart from the 1 for a failed check.
        return 2;
    }
    CheckList checks;
    if (options.compareA.empty())
        Probe(options, checks).run();
    else
        compareOutputs(options, checks);
    checks.printSummary();
    return checks.allHeld() ? 0 : 1;
}
