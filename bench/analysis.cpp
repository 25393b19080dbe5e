// Picture analysis cost: each mode and the line-data post-step on 1, 12 and 48 megapixel
// pictures, against the rescale they share and the JPEG decode of the same picture, and the
// peak memory one analysis allocates, and loading plus analysing a 12 megapixel JPEG against
// libjpeg-turbo's own djpeg decoding the same file to /dev/null (a whole process, started from
// here). Ratios of the goals are printed after the run.
//
//   build/bench/quellora_bench_analysis
#include "analysis/AnalysisModes.h"
#include "analysis/PictureRescale.h"
#include "analysis/ImageDecoding.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

// Every heap block of the process passes through here (operator new and JUCE's HeapBlock both end
// in malloc), so the benchmark can see how much one analysis holds at its peak.
extern "C" void* __libc_malloc(size_t);
// The replacements below forward to these glibc entry points. Calling plain malloc or free from
// inside them would only re-enter the replacement.
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" void __libc_free(void*);

namespace
{
// Bytes held now and the highest value seen since the last reset, for the whole process and all
// its threads. Both have constant initial values, so they are ready even when a static constructor
// allocates before main.
std::atomic<long long> heapInUse{0};
std::atomic<long long> heapPeak{0};

// Counts the usable size of the block, not the size asked for, because noteFreed can only ask for
// the usable size and the two must cancel out. Runs inside malloc, so nothing here may allocate. A
// null block from a failed allocation counts as nothing.
void noteAllocated(void* block)
{
    if (block == nullptr)
        return;
    // fetch_add returns the total from before the addition, so the size is added once more to get
    // the total this call produced.
    const auto now =
        heapInUse.fetch_add((long long)malloc_usable_size(block)) + (long long)malloc_usable_size(block);
    auto peak = heapPeak.load();
    // Raises the peak without a lock. A failed exchange reloads peak, so the loop ends either when
    // this total is stored or when another thread has stored a higher one: with now at 500 and
    // peak at 300 it stores 500, but gives up if the peak has meanwhile become 600.
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now))
    {
    }
}

// Has to run while the block is still allocated, since its size is read from the block itself.
void noteFreed(void* block)
{
    if (block != nullptr)
        heapInUse.fetch_sub((long long)malloc_usable_size(block));
}
} // namespace

extern "C"
{
    void* malloc(size_t size)
    {
        auto* block = __libc_malloc(size);
        noteAllocated(block);
        return block;
    }
    void* calloc(size_t count, size_t size)
    {
        auto* block = __libc_calloc(count, size);
        noteAllocated(block);
        return block;
    }
    void* realloc(void* old, size_t size)
    {
        // The old size must be read before the call, which may free or move the old block.
        const auto oldSize = old != nullptr ? (long long)malloc_usable_size(old) : 0;
        auto* block = __libc_realloc(old, size);
        // A null result with a non-zero size means failure: the old block is still held, so the
        // count stays. With size zero glibc frees the old block and returns null, so its bytes
        // come off and noteAllocated ignores the null.
        if (block != nullptr || size == 0)
        {
            heapInUse.fetch_sub(oldSize);
            noteAllocated(block);
        }
        return block;
    }
    void* memalign(size_t alignment, size_t size)
    {
        auto* block = __libc_memalign(alignment, size);
        noteAllocated(block);
        return block;
    }
    // This and posix_memalign go through memalign above, which does the counting. Counting here as
    // well would enter each block twice.
    void* aligned_alloc(size_t alignment, size_t size)
    {
        return memalign(alignment, size);
    }
    int posix_memalign(void** result, size_t alignment, size_t size)
    {
        *result = memalign(alignment, size);
        return *result != nullptr ? 0 : 12; // ENOMEM
    }
    void free(void* block)
    {
        // Counted before the release, because the size of a freed block can no longer be asked
        // for.
        noteFreed(block);
        __libc_free(block);
    }
}

namespace
{

using namespace quellora;

// Indexed by the mode number that is handed to analyseMode, and looped over up to
// numAnalysisModes, so it needs a name for each mode in that order. The names also become keys
// that printGoals looks up.
const char* const modeNames[] = {"Chromatic", "Structural", "Spectral", "Textural"};

struct PictureSize
{
    // megapixels is a nominal figure used as lookup key and label: 1152 x 864 is 995,328 pixels
    // and goes by 1.
    int megapixels, width, height;
};
const PictureSize pictureSizes[] = {{1, 1152, 864}, {12, 4000, 3000}, {48, 8000, 6000}};

// A figure that is not in the table gets the first entry, so sizeFor(24) yields 1152 x 864.
const PictureSize& sizeFor(int megapixels)
{
    for (const auto& size : pictureSizes)
        if (size.megapixels == megapixels)
            return size;
    return pictureSizes[0];
}

// A photo-like picture: smooth colour gradients with fine grain, so JPEG has real work to do.
juce::Image makeBenchPicture(int width, int height)
{
    // The pixels start uncleared, which is fine because the loops write every one of them.
    juce::Image picture(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData bitmap(picture, juce::Image::BitmapData::writeOnly);
    // A fixed seed gives the same picture, and so the same JPEG input, in every run.
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
    {
        auto* pixel = reinterpret_cast<juce::PixelARGB*>(bitmap.getLinePointer(y));
        for (int x = 0; x < width; ++x)
        {
            // The unsigned arithmetic wraps at 32 bits by design. The grain comes from the top
            // four bits, as the low bits of such a generator repeat after short periods; 0 to 15
            // less 8 gives -8 to 7.
            noise = noise * 1664525u + 1013904223u;
            const int grain = (int)(noise >> 28) - 8;
            // The clamp matters at the ends of the gradients: value 0 with grain -8 would
            // otherwise wrap to 248 in eight bits.
            const auto channel = [grain](int value)
            { return (juce::uint8)juce::jlimit(0, 255, value + grain); };
            // Red rises from left to right and green from top to bottom, while blue alternates
            // between 128 and 228 in tiles of 97 x 89 pixels. Full opacity makes premultiplied and
            // plain colour values the same.
            pixel[x].setARGB(255, channel(255 * x / width), channel(255 * y / height),
                             channel(128 + 100 * ((x / 97 + y / 89) % 2)));
        }
    }
    return picture;
}

// Builds each picture on first request and keeps it. Callers fetch it before their timed loop, so
// the building is not measured. The returned reference stays good when other sizes are added,
// because std::map does not move its entries.
const juce::Image& benchPicture(int megapixels)
{
    static std::map<int, juce::Image> pictures;
    auto& picture = pictures[megapixels];
    if (!picture.isValid())
        picture = makeBenchPicture(sizeFor(megapixels).width, sizeFor(megapixels).height);
    return picture;
}

const juce::MemoryBlock& benchJpeg(int megapixels)
{
    static std::map<int, juce::MemoryBlock> files;
    auto& file = files[megapixels];
    if (file.getSize() == 0)
    {
        // The stream may grow the block beyond what is written and trims it to the final size when
        // destroyed, so it must go out of scope before the file is returned.
        juce::MemoryOutputStream stream(file, false);
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality(0.9f);
        jpeg.writeImageToStream(benchPicture(megapixels), stream);
    }
    return file;
}

// printGoals spells these suffixes out, as in "/48MP", so a change here has to be made there too.
std::string sizeLabel(int megapixels)
{
    return std::to_string(megapixels) + "MP";
}

void modeAnalysis(benchmark::State& state, int mode, int megapixels)
{
    const auto& picture = benchPicture(megapixels);
    for (auto _ : state)
        benchmark::DoNotOptimize(analyseMode(mode, picture, {}));
}

void lineData(benchmark::State& state, int megapixels)
{
    const auto& picture = benchPicture(megapixels);
    for (auto _ : state)
    {
        // A fresh record each time, so that no iteration starts from the results of the one
        // before.
        ImageAnalysisResult record;
        deriveLineData(picture, record);
        benchmark::DoNotOptimize(record);
    }
}

void rescale(benchmark::State& state, int megapixels, int size)
{
    const auto& picture = benchPicture(megapixels);
    for (auto _ : state)
        benchmark::DoNotOptimize(rescalePicture(picture, size, size));
}

// What a mode costs beyond the rescale: the mode on the picture already scaled to its working
// size, which it then uses unchanged (256 x 256 for the structural and textural grids, 16 x 16
// for the post-step's thumbnail).
const juce::Image& rescaledPicture(int megapixels, int side)
{
    // Keyed by source size and side together, as the same side is made from several pictures. The
    // rescale happens on first request, outside the timed loops.
    static std::map<std::pair<int, int>, juce::Image> pictures;
    auto& picture = pictures[{megapixels, side}];
    if (!picture.isValid())
        picture = rescalePicture(benchPicture(megapixels), side, side).createCopy();
    return picture;
}

void modeBeyondRescale(benchmark::State& state, int mode, int megapixels)
{
    const auto& grid = rescaledPicture(megapixels, 256);
    for (auto _ : state)
        benchmark::DoNotOptimize(analyseMode(mode, grid, {}));
}

void lineDataBeyondRescale(benchmark::State& state, int megapixels)
{
    const auto& thumbnail = rescaledPicture(megapixels, 16);
    for (auto _ : state)
    {
        ImageAnalysisResult record;
        deriveLineData(thumbnail, record);
        benchmark::DoNotOptimize(record);
    }
}

void jpegDecode(benchmark::State& state, int megapixels)
{
    const auto& file = benchJpeg(megapixels);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeImageData(file.getData(), file.getSize()));
}

// What the processor and the analyser do for one loaded file: decode, ARGB copy, mode, post-step.
void loadAndAnalyse(benchmark::State& state, int mode, int megapixels)
{
    const auto& file = benchJpeg(megapixels);
    for (auto _ : state)
    {
        const auto decoded = decodeImageData(file.getData(), file.getSize());
        const auto argb = decoded.convertedToFormat(juce::Image::ARGB);
        auto record = analyseMode(mode, argb, {});
        deriveLineData(argb, record);
        benchmark::DoNotOptimize(record);
    }
}

// djpeg decoding the same file to /dev/null: what libjpeg-turbo itself takes for the picture.
void djpegDecode(benchmark::State& state, int megapixels)
{
    const auto& bytes = benchJpeg(megapixels);
    const auto file = juce::File::createTempFile(".jpg");
    if (!file.replaceWithData(bytes.getData(), bytes.getSize()))
    {
        state.SkipWithError("cannot write the JPEG");
        return;
    }
    // argv points into the buffers of these strings, so they must stay alive and unchanged while
    // children are started. The array ends in a null pointer, as posix_spawnp requires.
    const auto path = file.getFullPathName().toStdString();
    std::string arguments[] = {"djpeg", "-outfile", "/dev/null", path};
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), arguments[3].data(),
                    nullptr};
    for (auto _ : state)
    {
        pid_t child = 0;
        int status = 0;
        // The order of the tests matters: the child is waited for only if it was started, and its
        // status is read only once it has been reaped. The time includes starting the process.
        if (posix_spawnp(&child, "djpeg", nullptr, nullptr, argv, environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("djpeg did not run (libjpeg-turbo-progs)");
            break;
        }
    }
    // Reached after a normal end and after the break alike.
    file.deleteFile();
}

// Peak heap held during one analysis beyond what existed before it (the picture copy).
void peakMemory(benchmark::State& state, int mode, int megapixels)
{
    const auto& picture = benchPicture(megapixels);
    long long worst = 0;
    for (auto _ : state)
    {
        const auto before = heapInUse.load();
        // Resets the peak to the present level; otherwise the making of the picture, 192,000,000
        // bytes of pixels at 48 megapixels, could remain the maximum. The peak can only rise from
        // here, so the difference is never negative.
        heapPeak.store(before);
        auto record = analyseMode(mode, picture, {});
        deriveLineData(picture, record);
        benchmark::DoNotOptimize(record);
        worst = std::max(worst, heapPeak.load() - before);
    }
    // ReportRuns finds the memory runs by this counter name.
    state.counters["peakExtraKiB"] = (double)worst / 1024.0;
}

// Collects the real time of every run so the goals can be printed as ratios of one run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> realTimeMs;
    std::map<std::string, double> peakKiB;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            // The adjusted time is per iteration in the unit of the run, so 2500 microseconds
            // become 2.5 ms. Real time is needed for djpeg, whose work is done in a child process
            // and is not in this process's CPU time.
            realTimeMs[run.benchmark_name()] = run.GetAdjustedRealTime() * multiplierToMs(run.time_unit);
            const auto counter = run.counters.find("peakExtraKiB");
            if (counter != run.counters.end())
                peakKiB[run.benchmark_name()] = counter->second;
        }
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }

private:
    static double multiplierToMs(benchmark::TimeUnit unit)
    {
        switch (unit)
        {
            case benchmark::kNanosecond:
                return 1e-6;
            case benchmark::kMicrosecond:
                return 1e-3;
            case benchmark::kMillisecond:
                return 1.0;
            case benchmark::kSecond:
                return 1e3;
        }
        return 1.0;
    }
};

// The names built here are the keys under which RatioReporter stores times and printGoals looks
// them up. The library copies each name, so passing c_str() of a temporary is fine.
void registerBenchmarks()
{
    for (const auto& size : pictureSizes)
    {
        const int mp = size.megapixels;
        for (int mode = 0; mode < numAnalysisModes; ++mode)
            benchmark::RegisterBenchmark((std::string(modeNames[mode]) + "/" + sizeLabel(mp)).c_str(),
                                         modeAnalysis, mode, mp)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DeriveLineData/" + sizeLabel(mp)).c_str(), lineData, mp)
            ->Unit(benchmark::kMillisecond);
        for (const int side : {256, 16})
            benchmark::RegisterBenchmark(("Rescale" + std::to_string(side) + "/" + sizeLabel(mp)).c_str(),
                                         rescale, mp, side)
                ->Unit(benchmark::kMillisecond);
        if (mp > 1)
            benchmark::RegisterBenchmark(("JpegDecode/" + sizeLabel(mp)).c_str(), jpegDecode, mp)
                ->Unit(benchmark::kMillisecond);
    }
    for (const int mp : {1, 48})
    {
        // Modes 1 and 3 are Structural and Textural in modeNames, the two whose working size is
        // the 256 x 256 grid.
        for (const int mode : {1, 3})
            benchmark::RegisterBenchmark(
                ("BeyondRescale/" + std::string(modeNames[mode]) + "/" + sizeLabel(mp)).c_str(),
                modeBeyondRescale, mode, mp)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BeyondRescale/DeriveLineData/" + sizeLabel(mp)).c_str(),
                                     lineDataBeyondRescale, mp)
            ->Unit(benchmark::kMillisecond);
    }
    for (int mode = 0; mode < numAnalysisModes; ++mode)
        benchmark::RegisterBenchmark((std::string("LoadAndAnalyse/") + modeNames[mode] + "/12MP").c_str(),
                                     loadAndAnalyse, mode, 12)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Djpeg/12MP", djpegDecode, 12)->Unit(benchmark::kMillisecond);
    // One iteration is enough, because these runs are read for their byte count and not for their
    // time.
    for (const int mp : {1, 48})
        for (int mode = 0; mode < numAnalysisModes; ++mode)
            benchmark::RegisterBenchmark(
                (std::string("PeakMemory/") + modeNames[mode] + "/" + sizeLabel(mp)).c_str(), peakMemory,
                mode, mp)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
}

void printGoals(const RatioReporter& r)
{
    // A benchmark that did not run, for instance because of a filter, reads as 0. A ratio with it
    // on top prints 0; with it below, the floating-point division gives inf or nan.
    auto t = [&r](const std::string& name)
    {
        const auto found = r.realTimeMs.find(name);
        return found != r.realTimeMs.end() ? found->second : 0.0;
    };
    std::printf("\nGoals, as ratios of this run (%d cores):\n", juce::SystemStats::getNumCpus());
    // What a mode costs beyond the rescale it shares, measured on the rescaled picture itself.
    for (const char* name : {"Structural", "Textural", "DeriveLineData"})
    {
        const std::string n = std::string("BeyondRescale/") + name;
        std::printf("  %-15s 48MP / 1MP beyond the rescale: %.2f (goal <= 2); %.3f ms vs %.3f ms; with the "
                    "rescale %.2f\n",
                    name, t(n + "/48MP") / t(n + "/1MP"), t(n + "/48MP"), t(n + "/1MP"),
                    t(std::string(name) + "/48MP") / t(std::string(name) + "/1MP"));
    }
    std::printf("  %-15s 48MP / 1MP (samples the full picture, no rescale): %.2f (goal <= 2)\n", "Spectral",
                t("Spectral/48MP") / t("Spectral/1MP"));
    std::printf("  Chromatic 48MP / JPEG decode 48MP: %.3f (goal <= 0.5)\n",
                t("Chromatic/48MP") / t("JpegDecode/48MP"));
    for (int mode = 0; mode < numAnalysisModes; ++mode)
    {
        const std::string name = modeNames[mode];
        // Adds two separately measured times; the whole load printed beside it is a measurement of
        // its own.
        const double analysis = t(name + "/12MP") + t("DeriveLineData/12MP");
        std::printf(
            "  %-10s 12MP analysis + post-step / JPEG decode 12MP: %.3f (goal <= 0.25); whole load %.1f ms\n",
            modeNames[mode], analysis / t("JpegDecode/12MP"), t("LoadAndAnalyse/" + name + "/12MP"));
    }
    for (int mode = 0; mode < numAnalysisModes; ++mode)
    {
        const std::string name = modeNames[mode];
        std::printf("  %-10s 12MP load + analysis / djpeg 12MP to /dev/null: %.2f (goal <= 1.3); %.1f ms vs "
                    "%.1f ms\n",
                    modeNames[mode], t("LoadAndAnalyse/" + name + "/12MP") / t("Djpeg/12MP"),
                    t("LoadAndAnalyse/" + name + "/12MP"), t("Djpeg/12MP"));
    }
    for (const auto& [name, kib] : r.peakKiB)
        std::printf("  %-28s peak extra heap %.0f KiB (goal about 1024)\n", name.c_str(), kib);
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first so that JUCE stays up until all benchmarks and the reporter are done.
    const juce::ScopedJuceInitialiser_GUI juce;
    // Takes the library's own flags out of argv, such as the filter that RunSpecifiedBenchmarks
    // applies to the registered names.
    benchmark::Initialize(&argc, argv);
    registerBenchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow the run, which fills the maps of the reporter.
    printGoals(reporter);
    benchmark::Shutdown();
    return 0;
}
