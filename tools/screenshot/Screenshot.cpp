// Renders the editor window to a PNG file, the way a user sees it after loading a picture:
// a generated picture is written to a temporary file, loaded and analysed by a real
// processor, and the editor is drawn once its timer has shown the result.
//
//   quellora-screenshot [output.png] [--mode 0..3]
//
// Run it under a virtual display (xvfb-run -a) on a machine without one.
#include "gui/QuelloraEditor.h"
#include "plugin/PluginProcessor.h"
#include "update/VersionChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{

// Dusk over water: a sky gradient, a low sun, hills and a few reflections.
juce::Image makeScene()
{
    constexpr int width = 1600;
    constexpr int height = 900;
    juce::Image scene(juce::Image::RGB, width, height, true);
    juce::Graphics g(scene);

    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff1d2b4a), 0.0f, 0.0f, juce::Colour(0xffd9825b),
                                           0.0f, height * 0.62f, false));
    g.fillRect(0, 0, width, (int)(height * 0.62f));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff5a4a58), 0.0f, height * 0.62f,
                                           juce::Colour(0xff101822), 0.0f, (float)height, false));
    g.fillRect(0, (int)(height * 0.62f), width, height);

    g.setColour(juce::Colour(0xfff4d29c));
    g.fillEllipse(width * 0.62f, height * 0.40f, 140.0f, 140.0f);

    juce::Path hills;
    hills.startNewSubPath(0.0f, height * 0.62f);
    for (int x = 0; x <= width; x += 40)
        hills.lineTo((float)x, height * (0.50f + 0.06f * std::sin((float)x * 0.006f) +
                                         0.03f * std::sin((float)x * 0.021f)));
    hills.lineTo((float)width, height * 0.62f);
    hills.closeSubPath();
    g.setColour(juce::Colour(0xff27303f));
    g.fillPath(hills);

    g.setColour(juce::Colour(0x60f4d29c));
    for (int i = 0; i < 12; ++i)
        g.fillRect(width * 0.60f + (float)((i * 37) % 120), height * 0.66f + (float)i * 18.0f,
                   180.0f - (float)i * 9.0f, 3.0f);
    return scene;
}

bool waitForAnalysis(quellora::QuelloraProcessor& processor)
{
    for (int i = 0; i < 1000; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        if (!processor.activity().analysing && processor.activeResult().valid)
            return true;
    }
    return false;
}

int run(const juce::File& output, int mode)
{
    const juce::TemporaryFile pictureFile(".png");
    {
        juce::FileOutputStream stream(pictureFile.getFile());
        if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(makeScene(), stream))
        {
            std::fprintf(stderr, "cannot write the picture to %s\n",
                         pictureFile.getFile().getFullPathName().toRawUTF8());
            return 1;
        }
    }

    quellora::QuelloraProcessor processor;
    auto& modeParameter = *processor.parameterTree().getParameter("analysisMode");
    modeParameter.setValueNotifyingHost(modeParameter.convertTo0to1((float)mode));
    processor.loadImageFile(pictureFile.getFile());
    if (!waitForAnalysis(processor))
    {
        std::fprintf(stderr, "the analysis did not finish\n");
        return 1;
    }

    // A checker of its own that never checks keeps the picture free of an update notice.
    quellora::VersionChecker checker("http://127.0.0.1:9", false);
    quellora::QuelloraEditor editor(processor, checker);
    editor.timerCallback();
    const auto snapshot = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);

    output.getParentDirectory().createDirectory();
    output.deleteFile();
    juce::FileOutputStream stream(output);
    if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(snapshot, stream))
    {
        std::fprintf(stderr, "cannot write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf("%s (%d x %d)\n", output.getFullPathName().toRawUTF8(), snapshot.getWidth(),
                snapshot.getHeight());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile("docs/screenshot.png");
    int mode = 0;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument(argv[i]);
        if (argument == "--mode" && i + 1 < argc)
            mode = juce::jlimit(0, quellora::numAnalysisModes - 1, juce::String(argv[++i]).getIntValue());
        else
            output = juce::File::getCurrentWorkingDirectory().getChildFile(argument);
    }
    return run(output, mode);
}
