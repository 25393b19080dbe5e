// One editor timer tick plus the full repaint it causes, with a valid result, for pictures
// of 1 and 24 megapixels; beside it the same tick with the picture drawn afresh, and the
// direct drawing of the picture alone.
#include "gui/FittedPicture.h"
#include "gui/QuelloraEditor.h"
#include "plugin/PluginProcessor.h"
#include "update/VersionChecker.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace
{

constexpr double tickPeriodSeconds = 0.05;

// A 3:2 picture of about the given size with some structure, so that resampling has work.
juce::Image makePicture(int megapixels)
{
    const int width = megapixels == 24 ? 6000 : 1224;
    const int height = megapixels == 24 ? 4000 : 816;
    juce::Image picture(juce::Image::RGB, width, height, false);
    juce::Graphics g(picture);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff203040), 0.0f, 0.0f, juce::Colour(0xffc09060),
                                           (float)width, (float)height, false));
    g.fillAll();
    g.setColour(juce::Colour(0x807fb5b5));
    for (int i = 0; i < 40; ++i)
        g.fillEllipse((float)(i * width / 40), (float)(height / 3), (float)(width / 30), (float)(height / 4));
    return picture;
}

void editorTick(benchmark::State& state)
{
    quellora::QuelloraProcessor processor;
    quellora::VersionChecker checker("http://127.0.0.1:9", false);
    processor.showPicture(makePicture((int)state.range(0)));
    quellora::ImageAnalysisResult valid;
    valid.valid = true;
    processor.adoptResult(valid);
    quellora::QuelloraEditor editor(processor, checker);

    juce::Image window(juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    for (auto _ : state)
    {
        editor.timerCallback();
        juce::Graphics g(window);
        editor.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(window.getPixelAt(500, 200));
    }
}
BENCHMARK(editorTick)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

// The same tick when every tick brings another picture, so that the fitted copy is remade
// each time: what the tick would cost if the picture were drawn afresh on every repaint.
void editorTickWithNewPicture(benchmark::State& state)
{
    quellora::QuelloraProcessor processor;
    quellora::VersionChecker checker("http://127.0.0.1:9", false);
    const juce::Image pictures[] = {makePicture((int)state.range(0)), makePicture((int)state.range(0))};
    quellora::ImageAnalysisResult valid;
    valid.valid = true;
    processor.adoptResult(valid);
    quellora::QuelloraEditor editor(processor, checker);

    juce::Image window(juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    size_t tick = 0;
    for (auto _ : state)
    {
        processor.showPicture(pictures[++tick % 2]);
        editor.timerCallback();
        juce::Graphics g(window);
        editor.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(window.getPixelAt(500, 200));
    }
}
BENCHMARK(editorTickWithNewPicture)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

void directPictureDraw(benchmark::State& state)
{
    const auto picture = makePicture((int)state.range(0));
    juce::Image display(juce::Image::RGB, 1068, 382, true);
    for (auto _ : state)
    {
        juce::Graphics g(display);
        quellora::FittedPicture::drawDirect(g, picture, 1068.0f, 382.0f);
        benchmark::DoNotOptimize(display.getPixelAt(500, 200));
    }
}
BENCHMARK(directPictureDraw)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

// Keeps each run's CPU time per tick (the message thread's busy time, which a loaded machine
// disturbs less than wall time) so that the ratios can be printed after the table. With
// repetitions the median stands for the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            const auto name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && medians.count(name) == 0)
                seconds[name] = run.cpu_accumulated_time / (double)run.iterations;
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = seconds[name] = run.GetAdjustedCPUTime() / 1000.0; // reported in ms
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        const auto ratio = [this](const char* a, const char* b)
        {
            const auto x = seconds.find(a), y = seconds.find(b);
            return x != seconds.end() && y != seconds.end() && y->second > 0.0 ? x->second / y->second : 0.0;
        };
        std::printf("\n24 MP tick / 1 MP tick:                   %.3f (goal <= 1.5)\n",
                    ratio("editorTick/24", "editorTick/1"));
        for (const char* name :
             {"editorTick/1", "editorTick/24", "editorTickWithNewPicture/1", "editorTickWithNewPicture/24"})
            if (auto found = seconds.find(name); found != seconds.end())
                std::printf("%-28s tick / 50 ms: %.4f (goal < 0.1)\n", name,
                            found->second / tickPeriodSeconds);
        std::printf("new picture each tick, 24 MP / 1 MP:     %.3f\n",
                    ratio("editorTickWithNewPicture/24", "editorTickWithNewPicture/1"));
        std::printf("direct picture draw, 24 MP / 1 MP:       %.3f\n",
                    ratio("directPictureDraw/24", "directPictureDraw/1"));
    }

private:
    std::map<std::string, double> seconds;
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
