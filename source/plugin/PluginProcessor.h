#pragma once

#include "analysis/ImageAnalyser.h"
#include "analysis/ImageAnalysisResult.h"
#include "plugin/EditHistory.h"
#include "plugin/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace quellora
{

class OutputLimiter;
class ReverbEngine;
struct EngineSettings;
struct FactoryPreset;

// The one object per plug-in instance: owns the parameters, the reverb, the picture and its
// analysis, and wires them together. It computes nothing itself.
class QuelloraProcessor : public juce::AudioProcessor
{
public:
    QuelloraProcessor();
    ~QuelloraProcessor() override;

    const juce::String getName() const override { return "Quellora"; }

    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // The host's bypass: a short cross-fade to the dry input, while the reverb, fed nothing
    // more, lets its tail ring out over it.
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    double getTailLengthSeconds() const override { return 20.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // Decodes a picture file and analyses it in the current analysis mode. A file that does
    // not decode keeps the current picture and its analysis, and says why in
    // lastPictureLoad(). Message thread.
    void loadImageFile(const juce::File& file);
    // The same for a picture its caller has decoded from the file already (the renderer
    // checks a picture once and hands it to every processor it runs).
    void loadDecodedPicture(const juce::File& file, const juce::Image& decoded);

    // How the last attempt to change the picture ended, for the editor's status line; it
    // reads as no failure again once an analysis starts or the editor dismisses it.
    struct PictureLoadOutcome
    {
        bool failed = false;
        juce::String message;
    };
    // Message thread.
    PictureLoadOutcome lastPictureLoad() const { return pictureLoad; }
    void dismissPictureLoadOutcome() { pictureLoad = {}; }
    // Analyses the loaded picture again, in the current mode; nothing without a picture.
    void reanalyse();

    // Builds one block's engine settings from the parameters and, by the image influence,
    // from the active analysis result. Audio thread; never waits.
    void fillEngineSettings(EngineSettings& settings) noexcept;
    // The knobs' part of it alone, before the picture's pull: what the editor blends to show
    // where the picture moves each knob. Any thread; atomic loads only.
    void fillKnobSettings(EngineSettings& settings) const noexcept;

    float getParameterValue(ParameterIndex index) const noexcept
    {
        return cachedValue[(size_t)index]->load();
    }
    int getAnalysisModeIndex() const noexcept;

    juce::String getImageFilePath() const;

    // The name of the preset the values came from, saved in the state; empty for none. A name
    // loses its control characters and is cut to maxPresetNameLength characters. Any thread.
    static constexpr int maxPresetNameLength = 64;
    juce::String getPresetName() const;
    void setPresetName(const juce::String& name);

    // Set a preset's values as one undoable step, each through the host's gesture calls so that
    // the host records them, and name them after the preset. A saved state also brings the
    // picture it names, as restoring it would. Message thread.
    void loadFactoryPreset(const FactoryPreset& preset);
    void loadPresetState(const juce::ValueTree& state, const juce::String& name);

    // The undo history of the editor's changes; a restored state starts a new one. Message thread.
    EditHistory& editHistory() noexcept { return history; }

    // The host-facing parameters, for the editor's attachments and for saving.
    juce::AudioProcessorValueTreeState& parameterTree() noexcept { return parameters; }

    // The picture the analysis runs on; invalid until one has loaded. Message thread.
    const juce::Image& picture() const noexcept { return image; }
    // Makes a decoded picture the current one without analysing it (the editor shows it at
    // once; a display test needs nothing more). Message thread.
    void showPicture(const juce::Image& decoded) { image = decoded; }

    // A copy of the analysis result the engine uses, taken under its lock. Not the audio thread.
    ImageAnalysisResult activeResult() const;
    // Makes a record the active result and redraws the editor. Message thread: the analyser
    // delivers its records here.
    void adoptResult(const ImageAnalysisResult& record);
    // Counts the records adopted, so that the editor redraws a result only when it is new.
    // Message thread.
    int activeResultGeneration() const noexcept { return resultGeneration; }

    struct Activity
    {
        bool analysing = false;
        float progress = 0.0f; // 0..1 while analysing
    };
    Activity activity() const noexcept;

    // Replaces the analysis the analyser runs (tests use a slow one to provoke races), and
    // stops a running one and waits for its thread. Message thread.
    void setModeAnalysis(ImageAnalyser::ModeAnalysis analysis);
    void stopAnalysis();

private:
    friend struct ProcessorInternals; // the tests' one look inside

    static BusesProperties makeBuses();
    void startAnalysis();
    // Runs the reverb with its input and the dry signal cross-faded toward bypassed (1) or
    // processed (0).
    void processFadingBypass(juce::AudioBuffer<float>& buffer, float target) noexcept;
    void restorePicture(const juce::File& file);
    // A saved state's picture path: an absolute one is restored, anything else ignored.
    void restorePictureAt(const juce::String& path);

    std::array<std::atomic<float>*, numParameters> cachedValue{};
    juce::AudioProcessorValueTreeState parameters;
    juce::String presetName;
    // Guards presetName, which the host may read for a state save on any thread.
    mutable juce::SpinLock presetNameLock;
    EditHistory history;
    std::unique_ptr<ReverbEngine> engine;
    std::unique_ptr<OutputLimiter> outputLimiter;
    // The bypass cross-fade: its position (0 processed .. 1 bypassed), its step per sample, the
    // dry input and the per-sample weights, sized in prepareToPlay.
    float bypassPosition = 0.0f;
    float bypassStep = 1.0f;
    juce::AudioBuffer<float> bypassDry;
    std::vector<float> bypassWeights;
    ImageAnalyser analyser;
    juce::Image image;
    ImageAnalysisResult currentResult;
    int resultGeneration = 0;
    // Guards currentResult: the audio thread only ever tries it once per block.
    mutable juce::SpinLock resultLock;

    PictureLoadOutcome pictureLoad; // message thread only
    juce::String imageFilePath;
    // Guards imageFilePath, which the host may read for a state save on any thread.
    mutable juce::SpinLock pathLock;
    // Lets messages posted to the message thread see that the processor is gone.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuelloraProcessor)
};

} // namespace quellora
