#include "plugin/PluginProcessor.h"

#include "analysis/ImageDecoding.h"
#include "core/RegularFile.h"
#include "core/Utf8Text.h"
#include "dsp/EngineSettings.h"
#include "dsp/OutputLimiter.h"
#include "dsp/ReverbEngine.h"
#include "gui/QuelloraEditor.h"
#include "plugin/FactoryPresets.h"
#include "plugin/ImageSteering.h"
#include "plugin/StateCodec.h"
#include "update/VersionChecker.h"

#include <algorithm>
#include <cmath>

namespace quellora
{

// Long enough not to click, short enough to feel immediate.
static constexpr double bypassFadeSeconds = 0.015;

juce::AudioProcessor::BusesProperties QuelloraProcessor::makeBuses()
{
    return BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

QuelloraProcessor::QuelloraProcessor()
    : juce::AudioProcessor(makeBuses()),
      parameters(*this, nullptr, juce::Identifier("QUELLORA_STATE"), createParameterLayout()),
      history(parameters, {[this] { return getPresetName(); },
                           [this](const juce::String& name) { setPresetName(name); }}),
      engine(std::make_unique<ReverbEngine>()), outputLimiter(std::make_unique<OutputLimiter>())
{
    for (size_t i = 0; i < parameterTable.size(); ++i)
        cachedValue[i] = parameters.getRawParameterValue(parameterTable[i].id);
}

QuelloraProcessor::~QuelloraProcessor()
{
    alive->store(false);
    analyser.stopAndJoin();
}

void QuelloraProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    engine->prepare(sampleRate, maximumBlockSize);
    outputLimiter->prepare(sampleRate);
    const int capacity = std::max(maximumBlockSize, 1);
    bypassDry.setSize(2, capacity, false, true, false);
    bypassWeights.assign((size_t)capacity, 0.0f);
    bypassStep = (float)(1.0 / (bypassFadeSeconds * std::max(sampleRate, 1.0)));
}

void QuelloraProcessor::releaseResources()
{
    engine->reset();
}

bool QuelloraProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
           (input == juce::AudioChannelSet::stereo() || input.isDisabled());
}

void QuelloraProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    if (buffer.getNumSamples() == 0 || buffer.getNumChannels() == 0)
        return;

    // Coming back from bypass fades in; otherwise the block is the reverb's alone.
    if (bypassPosition > 0.0f)
    {
        processFadingBypass(buffer, 0.0f);
        return;
    }
    EngineSettings settings;
    fillEngineSettings(settings);
    engine->process(buffer, settings);
    outputLimiter->process(buffer);
}

void QuelloraProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    if (buffer.getNumSamples() == 0 || buffer.getNumChannels() == 0)
        return;
    processFadingBypass(buffer, 1.0f);
}

void QuelloraProcessor::processFadingBypass(juce::AudioBuffer<float>& buffer, float target) noexcept
{
    // Not prepared: nothing to fade to but the input itself.
    const int capacity = (int)bypassWeights.size();
    if (capacity == 0)
        return;

    EngineSettings settings;
    fillEngineSettings(settings);
    const int channels = std::min(buffer.getNumChannels(), 2);
    for (int start = 0; start < buffer.getNumSamples(); start += capacity)
    {
        const int n = std::min(capacity, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> piece(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        for (int c = 0; c < channels; ++c)
            bypassDry.copyFrom(c, 0, piece, c, 0, n);

        // A raised cosine: the weights of the two sides always sum to one, as the dry input is
        // in both.
        float* weight = bypassWeights.data();
        for (int i = 0; i < n; ++i)
        {
            bypassPosition = target > bypassPosition ? std::min(target, bypassPosition + bypassStep)
                                                     : std::max(target, bypassPosition - bypassStep);
            weight[i] = bypassPosition >= 1.0f ? 1.0f
                        : bypassPosition <= 0.0f
                            ? 0.0f
                            : 0.5f - 0.5f * std::cos(juce::MathConstants<float>::pi * bypassPosition);
        }

        // The reverb hears less and less of the input; what it already holds rings on.
        for (int c = 0; c < piece.getNumChannels(); ++c)
        {
            float* x = piece.getWritePointer(c);
            for (int i = 0; i < n; ++i)
                x[i] *= 1.0f - weight[i];
        }
        engine->process(piece, settings);
        outputLimiter->process(piece);
        for (int c = 0; c < channels; ++c)
        {
            float* out = piece.getWritePointer(c);
            const float* dry = bypassDry.getReadPointer(c);
            for (int i = 0; i < n; ++i)
                out[i] += weight[i] * dry[i];
        }
    }
}

int QuelloraProcessor::getAnalysisModeIndex() const noexcept
{
    return (int)getParameterValue(analysisMode);
}

void QuelloraProcessor::fillKnobSettings(EngineSettings& s) const noexcept
{
    for (size_t i = 0; i < parameterTable.size(); ++i)
        if (const auto field = knobFieldOf((ParameterIndex)i))
            s.*field = getParameterValue((ParameterIndex)i);
    s.shimmerHarmonicLock = getParameterValue(shimmerHarmonicLock) >= 0.5f;
}

void QuelloraProcessor::fillEngineSettings(EngineSettings& s) noexcept
{
    fillKnobSettings(s);

    // One try only: while the message thread replaces the result, this block plays the knobs.
    if (!resultLock.tryEnter())
        return;
    s = steer(s, currentResult, getParameterValue(imageInfluence));
    resultLock.exit();
}

juce::AudioProcessorEditor* QuelloraProcessor::createEditor()
{
    return new QuelloraEditor(*this);
}

juce::String QuelloraProcessor::getImageFilePath() const
{
    const juce::SpinLock::ScopedLockType lock(pathLock);
    return imageFilePath;
}

void QuelloraProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    // The tree's root may still carry the attributes of the last restored state; only the
    // current ones are written.
    auto state = parameters.copyState();
    state.removeProperty("imageFilePath", nullptr);
    state.removeProperty(presetNameAttribute, nullptr);
    const auto path = getImageFilePath();
    if (path.isNotEmpty() && juce::File::isAbsolutePath(path) && isRegularFile(juce::File(path)))
        state.setProperty("imageFilePath", path, nullptr);
    if (const auto name = getPresetName(); name.isNotEmpty())
        state.setProperty(presetNameAttribute, name, nullptr);

    writeStateBlock(state, destination);
}

// A parameter whose saved value does not read as a finite number keeps its current value
// instead of handing the audio thread a non-number.
static void keepCurrentValuesForNonNumbers(juce::ValueTree& tree,
                                           const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : tree)
    {
        const auto id = child.getProperty("id").toString();
        if (!child.hasType("PARAM") || !child.hasProperty("value") || parameters.getParameter(id) == nullptr)
            continue;
        const auto& value = child.getProperty("value");
        if (!readsAsFiniteNumber(value))
            child.setProperty("value", parameters.getRawParameterValue(id)->load(), nullptr);
    }
}

void QuelloraProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // A block that is not a state as the plug-in writes it changes nothing.
    juce::String whyNot;
    auto tree = readStateBlock(data, sizeInBytes > 0 ? (size_t)sizeInBytes : 0, whyNot);
    if (!tree.isValid())
        return;

    keepCurrentValuesForNonNumbers(tree, parameters);
    parameters.replaceState(tree);
    setPresetName(tree.getProperty(presetNameAttribute).toString());

    // The editor's history and the picture are the message thread's; a restore from another
    // thread posts its part there.
    const auto path = tree.getProperty("imageFilePath").toString();
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        history.clear();
        restorePictureAt(path);
        return;
    }
    juce::MessageManager::callAsync(
        [this, path, flag = alive]
        {
            if (flag->load())
            {
                history.clear();
                restorePictureAt(path);
            }
        });
}

void QuelloraProcessor::restorePictureAt(const juce::String& path)
{
    if (path.isNotEmpty() && juce::File::isAbsolutePath(path))
        restorePicture(juce::File(path));
}

juce::String QuelloraProcessor::getPresetName() const
{
    const juce::SpinLock::ScopedLockType lock(presetNameLock);
    return presetName;
}

void QuelloraProcessor::setPresetName(const juce::String& name)
{
    // A name from a state someone sent is shown on one line.
    const auto cut = printableText(name, maxPresetNameLength);
    const juce::SpinLock::ScopedLockType lock(presetNameLock);
    presetName = cut;
}

void QuelloraProcessor::loadFactoryPreset(const FactoryPreset& preset)
{
    const auto values = valuesOf(preset);
    history.applyAsOneStep(values.data(), values.size(), preset.name);
}

void QuelloraProcessor::loadPresetState(const juce::ValueTree& state, const juce::String& name)
{
    const auto values = parameterValuesIn(state);
    history.applyAsOneStep(values.data(), values.size(), name);
    restorePictureAt(state.getProperty("imageFilePath").toString());
}

// A picture moved away since the state was saved leaves the current one playing, and the
// user is told where it was looked for.
void QuelloraProcessor::restorePicture(const juce::File& file)
{
    if (isRegularFile(file))
        loadImageFile(file);
    else
        pictureLoad = {true, "Picture not found: " + file.getFullPathName()};
}

void QuelloraProcessor::loadImageFile(const juce::File& file)
{
    juce::String whyNot;
    auto decoded = decodeImageFile(file, whyNot);
    if (!decoded.isValid())
    {
        // The file reader names the full path before its reason; the message names the file once.
        const auto pathPrefix = file.getFullPathName() + ": ";
        if (whyNot.startsWith(pathPrefix))
            whyNot = whyNot.substring(pathPrefix.length());
        pictureLoad = {true, "Could not read " + file.getFileName() + ": " + whyNot};
        return;
    }
    loadDecodedPicture(file, decoded);
}

void QuelloraProcessor::loadDecodedPicture(const juce::File& file, const juce::Image& decoded)
{
    {
        const juce::SpinLock::ScopedLockType lock(pathLock);
        imageFilePath = file.getFullPathName();
    }
    image = decoded;
    startAnalysis();
}

ImageAnalysisResult QuelloraProcessor::activeResult() const
{
    const juce::SpinLock::ScopedLockType lock(resultLock);
    return currentResult;
}

QuelloraProcessor::Activity QuelloraProcessor::activity() const noexcept
{
    return {analyser.isThreadRunning(), analyser.getProgress()};
}

void QuelloraProcessor::setModeAnalysis(ImageAnalyser::ModeAnalysis analysis)
{
    analyser.setModeAnalysis(std::move(analysis));
}

void QuelloraProcessor::stopAnalysis()
{
    analyser.stopAndJoin();
}

void QuelloraProcessor::reanalyse()
{
    startAnalysis();
}

void QuelloraProcessor::startAnalysis()
{
    if (!image.isValid())
        return;

    pictureLoad = {};
    analyser.analyse(image, getAnalysisModeIndex(),
                     [this, flag = alive](ImageAnalysisResult record)
                     {
                         if (flag->load())
                             adoptResult(record);
                     });
}

void QuelloraProcessor::adoptResult(const ImageAnalysisResult& record)
{
    {
        const juce::SpinLock::ScopedLockType lock(resultLock);
        currentResult = record;
    }
    ++resultGeneration;

    if (auto* editor = getActiveEditor())
        editor->repaint();
}

} // namespace quellora

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Only the plug-in and the standalone app come in through here, so only they check for
    // updates; the command-line tools make their processors directly and never do.
    quellora::VersionChecker::startProductUpdateCheck();
    return new quellora::QuelloraProcessor();
}
