#pragma once

#include "dsp/DelayNetwork.h"
#include "dsp/EarlyReflections.h"
#include "dsp/EngineSettings.h"
#include "dsp/FeedbackMatrix.h"
#include "dsp/Diffuser.h"
#include "dsp/PreDelay.h"
#include "dsp/OnePoleHighPass.h"
#include "dsp/OutputStage.h"
#include "dsp/ShimmerPitchShifter.h"
#include "dsp/Smoothing.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace quellora
{

// The largest input sample the engine takes in (+24 dBFS); louder ones are clipped to it.
inline constexpr float maxInputMagnitude = 16.0f;

// The stereo reverb: pre-delay and diffusion, eight modulated and damped lines mixed by the
// feedback matrix, the shimmer, early reflections and the output stage, mixed with the dry
// input. All sizing happens in prepare; process never allocates.
class ReverbEngine
{
public:
    // The eight lines side by side in vector lanes (the default: one AVX2 vector where the
    // processor has it, else two SSE2 vectors), in SSE2 lanes only, or one after the other:
    // the reference the lane paths are checked against.
    enum class LinePath
    {
        lanes,
        baselineLanes,
        reference
    };

    void prepare(double sampleRate, int maximumBlockSize);
    void reset();
    void process(juce::AudioBuffer<float>& buffer, const EngineSettings& settings) noexcept;

    void setLinePath(LinePath path) noexcept { linePath = path; }
    // Whether the default lanes are AVX2 ones on this processor (known once prepared).
    bool runsWideLanes() const noexcept { return wideLanes; }
    // Leaves the early-reflection stage out entirely, for comparing against it.
    void setEarlyReflectionsEnabled(bool enabled) noexcept { earlyReflectionsEnabled = enabled; }

    const PreDelay& getPreDelay() const noexcept { return preDelay; }
    const Diffuser& getDiffuser() const noexcept { return diffuser; }
    const DelayNetwork& getLines() const noexcept { return lines; }
    const EarlyReflections& getEarlyReflections() const noexcept { return earlyReflections; }
    float getInputGain() const noexcept { return inputGain; }

private:
    struct BlockValues
    {
        bool shimmerActive = false;
        bool earlyActive = false;
    };

    void processPiece(juce::AudioBuffer<float>& buffer, int start, int n,
                      const EngineSettings& settings) noexcept;
    void setTargets(const EngineSettings& settings) noexcept;
    void copyDryInput(const juce::AudioBuffer<float>& buffer, int start, int n) noexcept;
    void runInputStage(int n, bool earlyActive) noexcept;
    template <class Lanes> void runLinesInChunks(int n, const BlockValues& block) noexcept;
    template <class Lanes>
    void sumChunk(const float* o, int count, float* shimmer, float* left, float* right,
                  int earlyStart) noexcept;
    void runLinesReference(int n, const BlockValues& block) noexcept;
    void runLinesBaseline(int n, const BlockValues& block) noexcept;
    void runLinesWide(int n, const BlockValues& block) noexcept;
    void runOutputStage(float* left, float* right, int n) noexcept;

    double sampleRate = 44100.0;
    float sampleRateFloat = 44100.0f;
    int maximumBlockSize = 0;
    LinePath linePath = LinePath::lanes;
    bool wideLanes = false; // the processor runs AVX2
    bool earlyReflectionsEnabled = true;

    PreDelay preDelay;
    Diffuser diffuser;
    DelayNetwork lines;
    FeedbackMatrix feedbackMatrix;
    ShimmerPitchShifter pitchShifter;
    EarlyReflections earlyReflections;
    OutputStage outputStage;
    OnePoleHighPass shimmerHighPass;
    std::vector<float> shimmerIn, shimmerOut;
    // Per-sample hand-over between the passes over a block.
    std::vector<float> networkInput, diffusionGain, delayedLeft, delayedRight, earlyLeft, earlyRight, wetLeft,
        wetRight, wetValues, gainValues, widthValues, hfValues, lfValues, depthValues, sigmaValues;
    // One chunk of the lines' outputs and of their mixed values, eight per sample.
    struct LineChunk
    {
        alignas(32) std::array<float, DelayNetwork::maxChunk * numLines> outputs{}, mixed{};
    };
    LineChunk chunk;
    juce::AudioBuffer<float> dryBuffer;
    float inputGain = 0.0f;
    float shimmerRatio = 2.0f;

    // prepare starts each at its parameter's default, in the engine's units.
    LinearSmoother smoothedDecayTime, smoothedDiffusion, smoothedHfDamping, smoothedLfDamping,
        smoothedShimmerAmount, smoothedModDepth, smoothedModRate, smoothedWet, smoothedOutputGain,
        smoothedWidth;
};

} // namespace quellora
