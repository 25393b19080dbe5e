#include "SoakRun.h"

#include "SoakHost.h"

#include <cmath>
#include <limits>

namespace quellora::soak
{

namespace
{

// The limiter brings every peak down to at most 0.9 * (1 + 0.2) = 1.08. Its gain stops at
// 0.01, so this holds while the signal reaching it stays below 108; with input at most 1 the
// engine's output cannot reach that (wet at most 1.6, gain at most +12 dB), and the
// pass-through stand-in gives |out| = |in| <= 1. The fade-in only scales down. The margin
// covers float rounding.
constexpr float limiterCeiling = 1.08f * 1.0001f;
constexpr float inputPeak = 1.0f;

constexpr double sampleRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 32000.0};
constexpr int maximumBlocks[] = {64, 256, 512, 1024, 2048};

// Mean spacing of each event in seconds of audio.
constexpr double editorInterval = 9.0, pictureInterval = 7.0, stateInterval = 5.0, rateInterval = 12.0;

} // namespace

SoakRun::SoakRun(const SoakOptions& o, juce::AudioPluginFormat& f, const juce::File& folder)
    : options(o), format(f), pictureFolder(folder), random(o.seed)
{
}

void SoakRun::fault(const juce::String& what)
{
    ++result.faultCount;
    if (result.faults.size() < 10)
        result.faults.add(juce::String(result.secondsPlayed, 3) + " s: " + what);
}

void SoakRun::hash(const void* data, size_t size)
{
    // FNV-1a over the raw bytes: NaNs and signed zeros count as they are.
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        result.checksum = (result.checksum ^ bytes[i]) * 1099511628211ull;
}

SoakResult SoakRun::run()
{
    result = {};
    result.checksum = 14695981039346656037ull;

    juce::String error;
    instance = loadPlugin(format, options.plugin, sampleRate, maximumBlock, error);
    if (instance == nullptr)
    {
        fault(error);
        return result;
    }
    const bool canShowWindows =
        options.editor && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    if (canShowWindows)
    {
        companion = loadPlugin(format, options.plugin, sampleRate, maximumBlock, error);
        if (companion != nullptr &&
            (companionEditor.reset(companion->createEditorIfNeeded()), companionEditor != nullptr))
        {
            companionEditor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
            companionEditor->setVisible(true);
            pumpMessages(50);
        }
    }

    prepare(48000.0, 512);
    const double length = options.seconds;
    // The first of each event comes early, so that even a short run has them all.
    double nextEditor = juce::jmin(0.15 * length, editorInterval),
           nextPicture = juce::jmin(0.1 * length, pictureInterval),
           nextState = juce::jmin(0.3 * length, stateInterval),
           nextRate = juce::jmin(0.5 * length, rateInterval);
    auto spacing = [&](double mean) { return mean * (0.5 + uniform()); };

    while (result.secondsPlayed < length)
    {
        const double now = result.secondsPlayed;
        if (canShowWindows && editor == nullptr && now >= nextEditor)
        {
            openEditor();
            editorClosesAt = now + 0.5 + 3.0 * uniform();
            nextEditor = now + spacing(editorInterval);
        }
        if (editor != nullptr && now >= editorClosesAt)
            closeEditor();
        if (now >= nextPicture)
        {
            loadPicture();
            nextPicture = now + spacing(pictureInterval);
        }
        if (now >= nextState)
        {
            saveAndRestoreState();
            nextState = now + spacing(stateInterval);
        }
        if (now >= nextRate)
        {
            changeSampleRate();
            nextRate = now + spacing(rateInterval);
        }
        automate();
        playBlock();
        // The host's message thread runs beside the audio now and then; the editor's timer
        // and the plug-in's own messages are handled here.
        if (result.blocks % 64 == 0)
            pumpMessages(editor != nullptr ? 5 : 1);
    }

    closeEditor();
    waitForAnalysis(ThreadCensus());
    instance->releaseResources();
    instance.reset();
    companionEditor.reset();
    companion.reset();
    pumpMessages(20);
    return result;
}

void SoakRun::prepare(double newRate, int newMaximum)
{
    sampleRate = newRate;
    maximumBlock = newMaximum;
    instance->setRateAndBufferSizeDetails(sampleRate, maximumBlock);
    instance->prepareToPlay(sampleRate, maximumBlock);
    hash(&sampleRate, sizeof(sampleRate));
}

void SoakRun::changeSampleRate()
{
    instance->releaseResources();
    prepare(sampleRates[between(0, (int)std::size(sampleRates) - 1)],
            maximumBlocks[between(0, (int)std::size(maximumBlocks) - 1)]);
    ++result.sampleRateChanges;
}

void SoakRun::automate()
{
    // One to three parameters move every block; a fifth of the moves go to an end of the range.
    auto& parameters = instance->getParameters();
    if (parameters.isEmpty())
        return;
    for (int k = between(1, 3); k > 0; --k)
    {
        auto* parameter = parameters[between(0, parameters.size() - 1)];
        if (parameter->getName(64).equalsIgnoreCase("Bypass"))
            continue;
        const double pick = uniform();
        parameter->setValue(pick < 0.1 ? 0.0f : pick < 0.2 ? 1.0f : (float)uniform());
    }
}

void SoakRun::fillInput(int n)
{
    const int kind = between(0, 9);
    const float level = inputPeak * (float)uniform();
    const double step = 2.0 * juce::MathConstants<double>::pi * (40.0 + 4000.0 * uniform()) / sampleRate;
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* x = buffer.getWritePointer(ch);
        for (int i = 0; i < n; ++i)
        {
            float v = 0.0f;
            if (kind < 4)
                v = level * (float)(2.0 * uniform() - 1.0);
            else if (kind < 7)
                v = level * (float)std::sin(signalPhase + step * i + ch);
            else if (kind < 9)
                v = (i == 0 && ch == 0) ? level : 0.0f; // impulses make the tail audible
            x[i] = v;
        }
    }
    signalPhase = std::fmod(signalPhase + step * n, 2.0 * juce::MathConstants<double>::pi);

    if (options.nonFinite && between(0, 49) == 0)
    {
        constexpr float values[] = {std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity()};
        for (int k = between(1, 3); k > 0; --k)
            buffer.setSample(between(0, 1), between(0, n - 1), values[between(0, 2)]);
    }
}

void SoakRun::playBlock()
{
    // Within the prepared maximum; with --beyond-maximum one block in twenty is longer, as
    // some hosts send although VST3 forbids it (JUCE 7.0.5's VST3 wrapper copies such a block
    // into scratch memory sized to the maximum and overruns it).
    int n = between(1, maximumBlock);
    const bool beyond = between(0, 19) == 0;
    if (options.beyondMaximum && beyond && maximumBlock < 4096)
    {
        n = between(maximumBlock + 1, 4096);
        ++result.blocksBeyondMaximum;
    }
    buffer.setSize(2, n, false, false, true);
    fillInput(n);
    instance->processBlock(buffer, midi);
    checkOutput(n);
    result.secondsPlayed += n / sampleRate;
    ++result.blocks;
}

void SoakRun::checkOutput(int n)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* y = buffer.getReadPointer(ch);
        hash(y, sizeof(float) * (size_t)n);
        for (int i = 0; i < n; ++i)
        {
            if (!std::isfinite(y[i]))
            {
                fault("non-finite output on channel " + juce::String(ch));
                return;
            }
            const float magnitude = std::abs(y[i]);
            result.largestOutput = juce::jmax(result.largestOutput, magnitude);
            if (magnitude > limiterCeiling)
            {
                fault("output " + juce::String(y[i]) + " above the limiter ceiling");
                return;
            }
        }
    }
}

void SoakRun::openEditor()
{
    editor.reset(instance->createEditorIfNeeded());
    if (editor == nullptr)
    {
        fault("the plug-in gave no editor");
        return;
    }
    editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor->setVisible(true);
    pumpMessages(30);
    ++result.editorOpenings;
}

void SoakRun::closeEditor()
{
    if (editor == nullptr)
        return;
    editor->setVisible(false);
    editor.reset();
    pumpMessages(10);
}

void SoakRun::waitForAnalysis(const ThreadCensus& before)
{
    // The analysis posts its result and ends its thread; the result and the processor's update
    // are messages, handled on this thread once it pumps.
    const auto giveUp = juce::Time::getMillisecondCounter() + 30000;
    while (before.analysisRunning() && juce::Time::getMillisecondCounter() < giveUp)
        juce::Thread::sleep(1);
    if (before.analysisRunning())
        fault("an analysis did not finish within 30 s");
    // Without an editor the plug-in takes the result over on a message thread of its own,
    // which a loaded machine may schedule late: it gets ample time, so that the same seed
    // plays the same blocks with the same result.
    for (int i = 0; i < 3; ++i)
        pumpMessages(companionEditor != nullptr ? 10 : 100);
}

void SoakRun::loadPicture()
{
    // A host gets a picture in through a state that names it. Every load uses a new file, so
    // even the same picture in another mode is analysed afresh.
    auto state = pluginStateOf(*instance);
    if (state == nullptr)
    {
        fault("the host state holds no plug-in state");
        return;
    }
    const auto pictures = pictureFolder.findChildFiles(juce::File::findFiles, false, "source-*.png");
    if (pictures.isEmpty())
    {
        fault("the soak's pictures are gone from " + pictureFolder.getFullPathName());
        return;
    }
    const auto source = pictures[between(0, pictures.size() - 1)];
    const auto copy = pictureFolder.getChildFile("loaded-" + juce::String(++pictureCounter) + ".png");
    source.copyFileTo(copy);
    state->setAttribute("imageFilePath", copy.getFullPathName());
    const int mode = between(0, 3);
    for (auto* param : state->getChildWithTagNameIterator("PARAM"))
        if (param->getStringAttribute("id") == "analysisMode")
            param->setAttribute("value", mode);
    const ThreadCensus beforeRestore;
    restorePluginState(*instance, *state);

    // A restore off the plug-in's message thread loads the picture there, later: the saved
    // state shows when it has.
    const auto giveUp = juce::Time::getMillisecondCounter() + 10000;
    auto pathShown = [&]
    {
        const auto after = pluginStateOf(*instance);
        return after != nullptr && after->getStringAttribute("imageFilePath") == copy.getFullPathName();
    };
    while (!pathShown() && juce::Time::getMillisecondCounter() < giveUp)
        pumpMessages(1);
    waitForAnalysis(beforeRestore);
    if (!pathShown())
        fault("the restored picture path did not come back in the saved state");
    ++result.pictureLoads;
}

void SoakRun::saveAndRestoreState()
{
    auto saved = pluginStateOf(*instance);
    if (saved == nullptr)
    {
        fault("the host state holds no plug-in state");
        return;
    }
    // Play on and move the knobs, then go back; half the time without the picture.
    for (int i = between(1, 8); i > 0; --i)
    {
        automate();
        playBlock();
    }
    if (between(0, 1) == 0)
        saved->removeAttribute("imageFilePath");
    const ThreadCensus beforeRestore;
    restorePluginState(*instance, *saved);
    waitForAnalysis(beforeRestore);

    auto restored = pluginStateOf(*instance);
    if (restored == nullptr)
        return fault("no state after the restore");
    for (auto* param : saved->getChildWithTagNameIterator("PARAM"))
    {
        const auto id = param->getStringAttribute("id");
        for (auto* now : restored->getChildWithTagNameIterator("PARAM"))
            if (now->getStringAttribute("id") == id &&
                std::abs(now->getDoubleAttribute("value") - param->getDoubleAttribute("value")) > 1e-3)
                fault("parameter " + id + " did not come back from the restored state");
    }
    ++result.stateRestores;
}

} // namespace quellora::soak
