#include "dsp/ReverbEngine.h"

#include "core/NetworkShape.h"
#include "dsp/WideLanes.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The AVX2 loop passes 32-byte vectors between inlined helpers only; GCC reports the ABI
// of such vectors at the end of the unit, so the note is silenced for all of it.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace quellora
{

void ReverbEngine::prepare(double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    sampleRateFloat = (float)newSampleRate;
    maximumBlockSize = std::max(newMaximumBlockSize, 1);
    wideLanes = wideLanesAvailable();

    preDelay.prepare(sampleRateFloat);
    diffuser.prepare(sampleRateFloat);
    lines.prepare(sampleRateFloat, sampleRate);
    pitchShifter.prepare(sampleRate);
    shimmerIn.assign((size_t)maximumBlockSize, 0.0f);
    shimmerOut.assign((size_t)maximumBlockSize, 0.0f);
    for (auto* scratch :
         {&networkInput, &diffusionGain, &delayedLeft, &delayedRight, &earlyLeft, &earlyRight, &wetLeft,
          &wetRight, &wetValues, &gainValues, &widthValues, &hfValues, &lfValues, &depthValues, &sigmaValues})
        scratch->assign((size_t)maximumBlockSize, 0.0f);
    dryBuffer.setSize(2, maximumBlockSize, false, true, true);
    feedbackMatrix.reset();

    // The first block after preparing glides from the parameters' defaults to the settings.
    initialiseSmoother(smoothedDecayTime, sampleRate, 0.05, defaultOf(ParameterIndex::decayTime));
    initialiseSmoother(smoothedDiffusion, sampleRate, 0.02, defaultFraction(ParameterIndex::diffusion));
    initialiseSmoother(smoothedHfDamping, sampleRate, 0.01, defaultFraction(ParameterIndex::hfDamping));
    initialiseSmoother(smoothedLfDamping, sampleRate, 0.01, defaultFraction(ParameterIndex::lfDamping));
    initialiseSmoother(smoothedShimmerAmount, sampleRate, 0.03,
                       defaultFraction(ParameterIndex::shimmerAmount));
    initialiseSmoother(smoothedModDepth, sampleRate, 0.02, defaultFraction(ParameterIndex::modDepth));
    initialiseSmoother(smoothedModRate, sampleRate, 0.05, defaultOf(ParameterIndex::modRate));
    initialiseSmoother(smoothedWet, sampleRate, 0.01, defaultFraction(ParameterIndex::wetDryMix));
    static_assert(defaultOf(ParameterIndex::outputGain) == 0.0f, "0 dB: the gain starts at unity");
    initialiseSmoother(smoothedOutputGain, sampleRate, 0.01, 1.0f);
    initialiseSmoother(smoothedWidth, sampleRate, 0.01, defaultFraction(ParameterIndex::stereoWidth));

    shimmerHighPass.reset();
    shimmerHighPass.setTimeConstant(0.0063661975f, sampleRateFloat); // 25 Hz
    outputStage.prepare(sampleRateFloat);
    earlyReflections.prepare(sampleRateFloat, sampleRate, maximumBlockSize);
}

void ReverbEngine::reset()
{
    lines.reset();
    diffuser.reset();
    pitchShifter.reset();
    preDelay.reset();
    std::fill(shimmerIn.begin(), shimmerIn.end(), 0.0f);
    feedbackMatrix.reset();
    shimmerHighPass.reset();
    outputStage.reset();
    earlyReflections.reset();
}

void ReverbEngine::process(juce::AudioBuffer<float>& buffer, const EngineSettings& settings) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int total = buffer.getNumSamples();
    if (total <= 0 || buffer.getNumChannels() <= 0 || maximumBlockSize <= 0)
        return;

    // A block longer than prepared runs in pieces that fit the scratch buffers.
    for (int start = 0; start < total; start += maximumBlockSize)
        processPiece(buffer, start, std::min(maximumBlockSize, total - start), settings);
}

void ReverbEngine::setTargets(const EngineSettings& s) noexcept
{
    setSmoothedTarget(smoothedDecayTime, s.decayTime);
    setSmoothedTarget(smoothedDiffusion, s.diffusion * 0.01f);
    setSmoothedTarget(smoothedHfDamping, s.hfDamping * 0.01f);
    setSmoothedTarget(smoothedLfDamping, s.lfDamping * 0.01f);
    setSmoothedTarget(smoothedShimmerAmount, s.shimmerAmount * 0.01f);
    setSmoothedTarget(smoothedModDepth, s.modDepth * 0.01f);
    setSmoothedTarget(smoothedModRate, s.modRate);
    setSmoothedTarget(smoothedWet, s.wetDryMix * 0.01f);
    setSmoothedTarget(smoothedOutputGain,
                      s.outputGain > -100.0f ? std::pow(10.0f, 0.05f * s.outputGain) : 0.0f);
    setSmoothedTarget(smoothedWidth, s.stereoWidth * 0.01f);
    earlyReflections.setLevel(s.earlyReflMix * 0.01f);
}

void ReverbEngine::copyDryInput(const juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    float* dryLeft = dryBuffer.getWritePointer(0);
    float* dryRight = dryBuffer.getWritePointer(1);
    if (buffer.hasBeenCleared())
    {
        std::fill(dryLeft, dryLeft + n, 0.0f);
        std::fill(dryRight, dryRight + n, 0.0f);
        return;
    }
    // A non-finite sample would latch into every line for good: it enters as silence. A
    // finite one far beyond full scale would overflow the lines' sums into infinities, so
    // what enters is bounded; no real signal comes near the bound.
    const auto copyFinite = [n](const float* source, float* destination) noexcept
    {
        for (int i = 0; i < n; ++i)
            destination[i] = std::isfinite(source[i])
                                 ? juce::jlimit(-maxInputMagnitude, maxInputMagnitude, source[i])
                                 : 0.0f;
    };
    const float* left = buffer.getReadPointer(0, start);
    copyFinite(left, dryLeft);
    copyFinite(buffer.getNumChannels() > 1 ? buffer.getReadPointer(1, start) : left, dryRight);
}

void ReverbEngine::processPiece(juce::AudioBuffer<float>& buffer, int start, int n,
                                const EngineSettings& s) noexcept
{
    setTargets(s);

    // The dry copy; from here on the host buffer only receives the output.
    copyDryInput(buffer, start, n);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        std::fill_n(buffer.getWritePointer(channel, start), n, 0.0f);
    preDelay.setDelay(s.preDelay, sampleRateFloat);

    shimmerRatio = shimmerPitchRatio(s.shimmerPitch, s.shimmerHarmonicLock);
    const float depthScale = sampleRateFloat * 0.005f;
    lines.setLengthTargets(s.hasLineData ? s.lineLengthMs : basePrimes);
    const float modRate = valueAtBlockEnd(smoothedModRate, n);
    lines.setModulation(modRate * twoPi / sampleRateFloat, depthScale);

    // Gains follow the decay reached by the end of the previous block.
    inputGain = lines.updateLoopGains(smoothedDecayTime.getCurrentValue(), s.lineDecayScale);
    const float blendAmount = s.hasLineData ? s.matrixBlend : 0.0f;

    // The output's mix, gain and width follow their knobs sample by sample: a host's automation
    // arrives as a ramp, not as one step per block.
    BlockValues block;
    fillFromSmoother(smoothedWet, wetValues.data(), n);
    fillFromSmoother(smoothedOutputGain, gainValues.data(), n);
    fillFromSmoother(smoothedWidth, widthValues.data(), n);
    const float shimmerAmount = valueAtBlockEnd(smoothedShimmerAmount, n);
    block.shimmerActive = shimmerAmount > 0.001f;

    // The shimmer shifts what the previous block collected.
    if (block.shimmerActive)
    {
        std::fill_n(shimmerOut.begin(), n, 0.0f);
        pitchShifter.process(shimmerIn.data(), shimmerOut.data(), n,
                             shimmerFeedbackAmount(shimmerAmount, s.shimmerDecay), shimmerRatio);
    }

    feedbackMatrix.beginBlock(s, blendAmount);
    block.earlyActive = earlyReflectionsEnabled && earlyReflections.isAudible();
    lines.beginBlock();
    // The stages depend on each other only through the per-sample hand-over buffers, so
    // each runs over the whole block in turn, in signal order.
    runInputStage(n, block.earlyActive);
    if (linePath == LinePath::reference)
        runLinesReference(n, block);
    else if (linePath == LinePath::lanes && wideLanes)
        runLinesWide(n, block);
    else
        runLinesBaseline(n, block);
    runOutputStage(buffer.getWritePointer(0, start),
                   buffer.getNumChannels() > 1 ? buffer.getWritePointer(1, start) : nullptr, n);

    feedbackMatrix.endBlock(s);
}

// Pre-delay, folded to mono and diffused: the network input. The early reflections read
// the same pre-delayed pair.
void ReverbEngine::runInputStage(int n, bool earlyActive) noexcept
{
    const float* dryLeft = dryBuffer.getReadPointer(0);
    const float* dryRight = dryBuffer.getReadPointer(1);
    float* x = networkInput.data();
    float* gain = diffusionGain.data();
    for (int i = 0; i < n; ++i)
    {
        const StereoSample delayed = preDelay.process({dryLeft[i], dryRight[i]});
        x[i] = (delayed.left + delayed.right) * 0.5f;
        gain[i] = Diffuser::gainFor(smoothedDiffusion.getNextValue());
        delayedLeft[(size_t)i] = delayed.left;
        delayedRight[(size_t)i] = delayed.right;
    }
    diffuser.process(x, gain, n);
    for (int i = 0; i < n; ++i)
        x[i] = x[i] * inputGain;
    earlyReflections.process(delayedLeft.data(), delayedRight.data(),
                             earlyActive ? earlyLeft.data() : nullptr, earlyRight.data(), n);
}

namespace
{

float sumInOrder(const float* o) noexcept
{
    float sum = 0.0f;
    for (int k = 0; k < 8; ++k)
        sum += o[k];
    return sum;
}

} // namespace

// The eight lines, one after the other and one sample at a time: read at their modulated
// positions, mixed by the feedback matrix, damped, saturated and written back with the input
// and the shimmer. The lane paths must give these samples bit for bit.
void ReverbEngine::runLinesReference(int n, const BlockValues& block) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        smoothedDecayTime.getNextValue(); // advanced per sample, used per block
        const float hf = smoothedHfDamping.getNextValue();
        const float lf = smoothedLfDamping.getNextValue();
        const float depth = smoothedModDepth.getNextValue();

        float o[8], m[8];
        lines.read(depth, o);
        // Collected for the next block's shimmer, whether shimmer runs or not.
        shimmerIn[(size_t)i] = sumInOrder(o) * inverseSqrt8;
        feedbackMatrix.mix(o, m);
        const float sigma =
            block.shimmerActive ? shimmerHighPass.process(shimmerOut[(size_t)i] * inverseSqrt8) : 0.0f;
        lines.write(m, networkInput[(size_t)i], sigma, hf, lf);

        StereoSample wet = OutputStage::tap(o);
        if (block.earlyActive)
        {
            wet.left += earlyLeft[(size_t)i];
            wet.right += earlyRight[(size_t)i];
        }
        wet = outputStage.blockDc(wet);
        wetLeft[(size_t)i] = wet.left;
        wetRight[(size_t)i] = wet.right;
    }
}

// Over a chunk of the lines' outputs: the shimmer's input and the two taps plus the early
// reflections (from the block's sample earlyStart on, or none when negative). Eight samples
// at a time in columns, each lane adding up one sample's lines in the one-sample order.
template <class Lanes>
[[gnu::always_inline]] inline void ReverbEngine::sumChunk(const float* o, int count, float* shimmer,
                                                          float* left, float* right, int earlyStart) noexcept
{
    const Lanes zero = broadcastLanes<Lanes>(0.0f);
    int j = 0;
    for (; j + 8 <= count; j += 8)
    {
        Lanes column[8];
        for (int r = 0; r < 8; ++r)
            column[r] = loadAlignedLanes<Lanes>(o + numLines * (j + r));
        transposeLanes(column);
        Lanes sum = zero + column[0];
        for (int k = 1; k < 8; ++k)
            sum = sum + column[k];
        storeLanes(shimmer + j, sum * inverseSqrt8);
        Lanes even = ((((zero + column[0]) + column[2]) + column[4]) + column[6]) * 0.25f;
        Lanes odd = ((((zero + column[1]) + column[3]) + column[5]) + column[7]) * 0.25f;
        if (earlyStart >= 0)
        {
            even = even + loadLanes<Lanes>(earlyLeft.data() + earlyStart + j);
            odd = odd + loadLanes<Lanes>(earlyRight.data() + earlyStart + j);
        }
        storeLanes(left + j, even);
        storeLanes(right + j, odd);
    }
    for (; j < count; ++j)
    {
        shimmer[j] = sumInOrder(o + numLines * j) * inverseSqrt8;
        StereoSample wet = OutputStage::tap(o + numLines * j);
        if (earlyStart >= 0)
        {
            wet.left += earlyLeft[(size_t)(earlyStart + j)];
            wet.right += earlyRight[(size_t)(earlyStart + j)];
        }
        left[j] = wet.left;
        right[j] = wet.right;
    }
}

// The same in vector lanes, a chunk of samples at a time and pass by pass (reads, matrix,
// filters), so each pass keeps its states in registers and the processor overlaps samples.
// The taps and the DC blockers ride along in the write pass.
template <class Lanes>
[[gnu::always_inline]] inline void ReverbEngine::runLinesInChunks(int n, const BlockValues& block) noexcept
{
    for (int i = 0; i < n; ++i)
        smoothedDecayTime.getNextValue(); // advanced per sample, used per block
    const float deepest =
        std::max(std::abs(smoothedModDepth.getCurrentValue()), std::abs(smoothedModDepth.getTargetValue()));
    fillFromSmoother(smoothedHfDamping, hfValues.data(), n);
    fillFromSmoother(smoothedLfDamping, lfValues.data(), n);
    fillFromSmoother(smoothedModDepth, depthValues.data(), n);
    if (block.shimmerActive)
        for (int i = 0; i < n; ++i)
            sigmaValues[(size_t)i] = shimmerHighPass.process(shimmerOut[(size_t)i] * inverseSqrt8);
    else
        std::fill_n(sigmaValues.begin(), n, 0.0f);

    const int longest = lines.getLongestChunk(deepest);
    float* o = chunk.outputs.data();
    float* m = chunk.mixed.data();
    for (int start = 0; start < n; start += longest)
    {
        const int count = std::min(longest, n - start);
        const auto at = [start](std::vector<float>& values) noexcept { return values.data() + start; };
        lines.readChunk<Lanes>(at(depthValues), count, o);
        float* left = at(wetLeft);
        float* right = at(wetRight);
        sumChunk<Lanes>(o, count, at(shimmerIn), left, right, block.earlyActive ? start : -1);
        for (int j = 0; j < count; ++j)
        {
            Lanes mixed;
            feedbackMatrix.mixLanes(loadAlignedLanes<Lanes>(o + numLines * j), mixed);
            storeAlignedLanes(m + numLines * j, mixed);
        }
        lines.writeChunk<Lanes>(m, at(networkInput), at(sigmaValues), at(hfValues), at(lfValues), count,
                                [&](int j) noexcept
                                {
                                    const StereoSample wet = outputStage.blockDc({left[j], right[j]});
                                    left[j] = wet.left;
                                    right[j] = wet.right;
                                });
    }
}

void ReverbEngine::runLinesBaseline(int n, const BlockValues& block) noexcept
{
    runLinesInChunks<Lanes8>(n, block);
}

#if QUELLORA_WIDE_LANES
// The same loop built for AVX2 (without FMA: the arithmetic stays operation for operation),
// chosen at run time.
[[gnu::target("avx2")]] void ReverbEngine::runLinesWide(int n, const BlockValues& block) noexcept
{
    runLinesInChunks<Wide8>(n, block);
}
#else
void ReverbEngine::runLinesWide(int n, const BlockValues& block) noexcept
{
    runLinesInChunks<Lanes8>(n, block);
}
#endif

// Soft clip and width of the DC-blocked wet pair, then wet/dry and gain.
void ReverbEngine::runOutputStage(float* left, float* right, int n) noexcept
{
    OutputStage::clipAndWiden(wetLeft.data(), wetRight.data(), n, widthValues.data());

    const float* dryLeft = dryBuffer.getReadPointer(0);
    const float* dryRight = dryBuffer.getReadPointer(1);
    const auto mix = [this, n](const float* wet, const float* dry, float* out) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float share = wetValues[(size_t)i];
            out[i] = (wet[i] * share + (1.0f - share) * dry[i]) * gainValues[(size_t)i];
        }
    };
    mix(wetLeft.data(), dryLeft, left);
    if (right != nullptr)
        mix(wetRight.data(), dryRight, right);
}

} // namespace quellora
