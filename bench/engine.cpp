// The processor's audio callback (settings, engine, limiter and fade-in) on one thread, as a
// host drives it. Reports the real-time factor: seconds of audio per CPU second.
#include "plugin/PluginProcessor.h"
#include "plugin/ProcessorInternals.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace quellora;

namespace
{

enum Scenario
{
    steady,
    crossFade,     // a picture matrix that changes every block: a cross-fade always runs
    dampingSweep,  // HF and LF damping automated every block
    referencePath, // steady, lines one after the other instead of in lanes
    baselinePath   // steady, lines in SSE2 lanes whatever the processor has
};

struct Host
{
    Host(double sampleRate, int blockSize, float shimmer, Scenario scenarioToUse)
        : scenario(scenarioToUse), buffer(2, blockSize)
    {
        processor = std::make_unique<QuelloraProcessor>();
        ProcessorInternals::rawValue(*processor, shimmerAmount).store(shimmer);
        if (scenario == referencePath)
            ProcessorInternals::engine(*processor).setLinePath(ReverbEngine::LinePath::reference);
        if (scenario == baselinePath)
            ProcessorInternals::engine(*processor).setLinePath(ReverbEngine::LinePath::baselineLanes);
        if (scenario == crossFade)
        {
            ProcessorInternals::rawValue(*processor, imageInfluence).store(100.0f);
            picture.valid = true;
            picture.hasLineData = true;
            processor->adoptResult(picture);
        }
        processor->prepareToPlay(sampleRate, blockSize);
        juce::Random random(1);
        noise.resize((size_t)(2 * blockSize * 64));
        for (auto& x : noise)
            x = 0.5f * (2.0f * random.nextFloat() - 1.0f);
    }

    void runBlock()
    {
        const int n = buffer.getNumSamples();
        const size_t offset = (size_t)((blockIndex % 32) * 2 * n);
        for (int c = 0; c < 2; ++c)
            std::copy_n(noise.begin() + (std::ptrdiff_t)(offset + (size_t)(c * n)), n,
                        buffer.getWritePointer(c));
        if (scenario == crossFade)
        {
            for (size_t i = 0; i < picture.feedbackMatrix.size(); ++i)
                picture.feedbackMatrix[i] = std::sin(0.37f * (float)(i + 3 * (size_t)blockIndex));
            processor->adoptResult(picture);
        }
        if (scenario == dampingSweep)
        {
            const float phase = 0.05f * (float)blockIndex;
            ProcessorInternals::rawValue(*processor, hfDamping).store(50.0f + 45.0f * std::sin(phase));
            ProcessorInternals::rawValue(*processor, lfDamping).store(30.0f + 25.0f * std::cos(phase));
        }
        processor->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        ++blockIndex;
    }

    Scenario scenario;
    std::unique_ptr<QuelloraProcessor> processor;
    ImageAnalysisResult picture;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<float> noise;
    int blockIndex = 0;
};

// Arguments: sample rate, block size, shimmer amount (percent), scenario.
void processorCallback(benchmark::State& state)
{
    const auto sampleRate = (double)state.range(0);
    const auto blockSize = (int)state.range(1);
    Host host(sampleRate, blockSize, (float)state.range(2), (Scenario)state.range(3));
    for (int i = 0; i < 64; ++i)
        host.runBlock();
    for (auto _ : state)
        host.runBlock();
    // Divided by the CPU time: seconds of audio per CPU second.
    state.counters["RTF"] =
        benchmark::Counter((double)state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

double threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec * 1.0e6 + (double)now.tv_nsec * 1.0e-3;
}

void reportSpread(benchmark::State& state, std::vector<double> times, const char* prefix)
{
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const std::string p(prefix);
    state.counters[p + "median_us"] = median;
    state.counters[p + "p999_us"] = times[times.size() * 999 / 1000];
    state.counters[p + "worst_us"] = times.back();
    state.counters[p + "worst_over_median"] = times.back() / median;
}

// Times every block of a long run by the thread's CPU clock and reports the median and the
// worst block, once for a single run and once for the fastest of five identical runs per
// block: the work of block b is the same in every run (fresh processor, same input), so
// the minimum keeps what the engine itself does in that block and drops what the shared
// machine did to one run.
void blockSpread(benchmark::State& state)
{
    constexpr int blockSize = 256, blocks = 20000, runs = 5;
    std::vector<double> single, fastest((size_t)blocks, 1.0e300);
    for (auto _ : state)
    {
        for (int run = 0; run < runs; ++run)
        {
            Host host(48000.0, blockSize, (float)state.range(0), (Scenario)state.range(1));
            std::vector<double> times((size_t)blocks);
            for (auto& t : times)
            {
                const double start = threadCpuMicroseconds();
                host.runBlock();
                t = threadCpuMicroseconds() - start;
            }
            for (size_t b = 0; b < times.size(); ++b)
                fastest[b] = std::min(fastest[b], times[b]);
            if (run == 0)
                single = times;
        }
    }
    // The first blocks touch freshly allocated memory; a host has played through them
    // before any block counts.
    single.erase(single.begin(), single.begin() + 256);
    fastest.erase(fastest.begin(), fastest.begin() + 256);
    reportSpread(state, single, "one_run_");
    reportSpread(state, fastest, "fastest_of_5_");
}

void processorArguments(benchmark::internal::Benchmark* b)
{
    for (const int rate : {44100, 48000, 96000})
        for (const int block : {32, 256, 1024})
            for (const int shimmer : {0, 100})
                b->Args({rate, block, shimmer, steady});
    for (const int shimmer : {0, 100})
        for (const Scenario scenario : {crossFade, dampingSweep, referencePath, baselinePath})
            b->Args({48000, 256, shimmer, scenario});
    b->ArgNames({"rate", "block", "shimmer", "scenario"});
}

} // namespace

BENCHMARK(processorCallback)->Apply(processorArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(blockSpread)
    ->Args({0, steady})
    ->Args({100, steady})
    ->Args({0, dampingSweep})
    ->Args({0, crossFade})
    ->ArgNames({"shimmer", "scenario"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
