// Ten minutes of stereo 48 kHz audio through the processor at default settings, as the CLI
// renders it: the real-time factor of one file, and the wall time of N files on N cores
// against one file, measured side by side in each iteration.
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double renderSeconds = 600.0;

// Ten seconds of noise and tone, looped: the engine sees a busy signal throughout.
juce::AudioBuffer<float> makeLoop()
{
    juce::AudioBuffer<float> loop(2, (int)(10.0 * sampleRate));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < loop.getNumSamples(); ++i)
            loop.setSample(ch, i, noise(random) * ((i / 4800) % 3 == 0 ? 1.0f : 0.1f));
    return loop;
}

// One file's render: prepare, then ten minutes of blocks, as the CLI drives the processor.
float renderTenMinutes(quellora::QuelloraProcessor& processor, const juce::AudioBuffer<float>& loop)
{
    processor.setNonRealtime(true);
    processor.setPlayConfigDetails(2, 2, sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer midi;
    const auto total = (juce::int64)(renderSeconds * sampleRate);
    float sink = 0.0f;
    for (juce::int64 done = 0; done < total; done += blockSize)
    {
        const int start = (int)(done % (loop.getNumSamples() - blockSize));
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom(ch, 0, loop, ch, start, blockSize);
        processor.processBlock(block, midi);
        sink += block.getSample(0, 0);
    }
    processor.releaseResources();
    return sink;
}

double wallSecondsForFiles(int files, const juce::AudioBuffer<float>& loop)
{
    std::vector<std::unique_ptr<quellora::QuelloraProcessor>> processors;
    for (int i = 0; i < files; ++i)
        processors.push_back(std::make_unique<quellora::QuelloraProcessor>());

    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (auto& processor : processors)
        threads.emplace_back([&loop, p = processor.get()]
                             { benchmark::DoNotOptimize(renderTenMinutes(*p, loop)); });
    for (auto& thread : threads)
        thread.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RenderTenMinutesStereo48k(benchmark::State& state)
{
    const int files = (int)state.range(0);
    const auto loop = makeLoop();
    double one = 0.0, many = 0.0;
    for (auto _ : state)
    {
        one = wallSecondsForFiles(1, loop);
        many = wallSecondsForFiles(files, loop);
        state.SetIterationTime(many);
    }
    state.counters["files"] = files;
    state.counters["cores"] = (double)std::thread::hardware_concurrency();
    state.counters["realtime_factor_one_file"] = renderSeconds / one;
    state.counters["wall_ratio_vs_one_file"] = many / one;
}
BENCHMARK(BM_RenderTenMinutesStereo48k)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
