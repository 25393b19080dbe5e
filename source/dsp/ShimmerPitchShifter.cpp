#include "dsp/ShimmerPitchShifter.h"

#include "dsp/DspMath.h"
#include "dsp/PhaseMath.h"
#include "dsp/WideLanes.h"

#include <algorithm>
#include <cmath>

// The AVX2 frame passes 32-byte vectors between inlined helpers only; GCC reports the ABI
// of such vectors at the end of the unit, so the note is silenced for all of it.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace quellora
{

namespace
{

// The phase maths one bin at a time, through the C library.
struct ReferencePhaseMaths
{
    static void phases(const float* imaginary, const float* real, float* phase, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
            phase[k] = std::atan2(imaginary[k], real[k]);
    }

    static void wrapAndSinCos(float* phase, float* sine, float* cosine, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            phase[k] = wrapPhase(phase[k]);
            sincosf(phase[k], &sine[k], &cosine[k]); // the same values as sinf and cosf, in one call
        }
    }
};

// The same eight bins at a time; count is a multiple of eight.
template <class L> struct LanePhaseMaths
{
    [[gnu::always_inline]] static void phases(const float* imaginary, const float* real, float* phase,
                                              int count) noexcept
    {
        for (int k = 0; k < count; k += 8)
            storeLanes(phase + k, atan2Lanes(loadLanes<L>(imaginary + k), loadLanes<L>(real + k)));
    }

    [[gnu::always_inline]] static void wrapAndSinCos(float* phase, float* sine, float* cosine,
                                                     int count) noexcept
    {
        for (int k = 0; k < count; k += 8)
        {
            const L wrapped = wrapPhaseLanes(loadLanes<L>(phase + k));
            L s, c;
            sinCosLanes(wrapped, s, c);
            storeLanes(phase + k, wrapped);
            storeLanes(sine + k, s);
            storeLanes(cosine + k, c);
        }
    }
};

} // namespace

float shimmerPitchRatio(float semitones, bool harmonicLock) noexcept
{
    float pitch = semitones;
    if (harmonicLock)
    {
        float best = 999.0f;
        float chosen = pitch;
        for (const float interval : harmonicIntervals)
            if (std::abs(pitch - interval) < best)
            {
                best = std::abs(pitch - interval);
                chosen = interval;
            }
        pitch = chosen;
    }
    return std::clamp(std::pow(2.0f, pitch / 12.0f), 0.25f, 4.0f);
}

float shimmerFeedbackAmount(float amount, float decay) noexcept
{
    return std::min(amount * decay, 0.55f);
}

void ShimmerPitchShifter::prepare(double newSampleRate)
{
    sampleRate = (float)newSampleRate;
    wideLanes = wideLanesAvailable();
    fft.prepare(frameSize);
    binWidth = sampleRate * inverseFrameSize;

    window.resize((size_t)frameSize);
    double sumOfSquares = 0.0;
    for (size_t i = 0; i < window.size(); ++i)
    {
        window[i] = (1.0f - std::cos((float)i * twoPi / (float)frameSize)) * 0.5f;
        sumOfSquares += (double)window[i] * (double)window[i];
    }
    windowNorm = (float)(hopSize / sumOfSquares);
    inverseNorm = windowNorm * inverseFrameSize;

    for (auto* bins : {&binReal, &binImaginary, &binSine, &binCosine, &lastPhase, &sumPhase,
                       &analysisMagnitude, &analysisFrequency, &synthesisMagnitude, &synthesisFrequency})
        bins->assign((size_t)paddedBins, 0.0f);
    inputFifo.assign((size_t)frameSize, 0.0f);
    outputFifo.assign((size_t)frameSize, 0.0f);
    outputAccumulator.assign((size_t)frameSize, 0.0f);
    fifoPosition = firstFifoPosition;
}

void ShimmerPitchShifter::reset() noexcept
{
    for (auto* data : {&binReal, &binImaginary, &binSine, &binCosine, &lastPhase, &sumPhase,
                       &analysisMagnitude, &analysisFrequency, &synthesisMagnitude, &synthesisFrequency,
                       &inputFifo, &outputFifo, &outputAccumulator})
        std::fill(data->begin(), data->end(), 0.0f);
    fifoPosition = firstFifoPosition;
}

void ShimmerPitchShifter::process(const float* in, float* out, int n, float feedback, float ratio) noexcept
{
    if (!(feedback > 0.0f))
        return;
    for (int i = 0; i < n; ++i)
    {
        inputFifo[(size_t)fifoPosition] = in[i];
        out[i] += feedback * outputFifo[(size_t)(fifoPosition - firstFifoPosition)];
        if (++fifoPosition >= frameSize)
        {
            fifoPosition = firstFifoPosition;
            processFrame(ratio);
        }
    }
}

void ShimmerPitchShifter::processFrame(float ratio) noexcept
{
    if (phasePath == PhasePath::reference)
        runFrameReference(ratio);
    else if (phasePath == PhasePath::lanes && wideLanes)
        runFrameWide(ratio);
    else
        runFrameBaseline(ratio);
}

// L carries the per-bin arithmetic around the phase maths, eight bins at a time; Maths the
// phase maths itself.
template <class L, class Maths>
[[gnu::always_inline]] inline void ShimmerPitchShifter::runFrame(float ratio) noexcept
{
    float* time = fft.timeData();
    for (size_t j = 0; j < (size_t)frameSize; ++j)
        time[j] = window[j] * inputFifo[j];
    fft.forward();

    // Analysis: each bin's magnitude and true frequency from its phase advance over one hop.
    float* bins = fft.binData();
    for (size_t k = 0; k < (size_t)numBins; ++k)
    {
        binReal[k] = bins[2 * k];
        binImaginary[k] = bins[2 * k + 1];
    }
    for (int k = 0; k < paddedBins; k += 8)
    {
        const L re = loadLanes<L>(&binReal[(size_t)k]);
        const L im = loadLanes<L>(&binImaginary[(size_t)k]);
        storeLanes(&analysisMagnitude[(size_t)k], sqrtLanes(re * re + im * im));
    }
    Maths::phases(binImaginary.data(), binReal.data(), analysisFrequency.data(), paddedBins);
    for (int k = 0; k < paddedBins; k += 8)
    {
        const L phase = loadLanes<L>(&analysisFrequency[(size_t)k]);
        const L index = binIndexLanes<L>(k);
        L delta = phase - loadLanes<L>(&lastPhase[(size_t)k]);
        storeLanes(&lastPhase[(size_t)k], phase);
        delta = delta - index * expectedPhaseStep;
        // The nearest even number of half turns, as the truncated quotient moved away from
        // zero when odd.
        const L q = toFloatLanes(truncateLanes(delta / pi));
        const L odd = toFloatLanes(truncateLanes(q) & 1);
        const L even = selectLanes(q < 0.0f, q - odd, q + odd);
        delta = delta - pi * even;
        storeLanes(&analysisFrequency[(size_t)k],
                   delta * (float)overlap / twoPi * binWidth + index * binWidth);
    }

    // Shift: bin k moves to bin k * ratio; bins beyond Nyquist are dropped.
    std::fill(synthesisMagnitude.begin(), synthesisMagnitude.end(), 0.0f);
    std::fill(synthesisFrequency.begin(), synthesisFrequency.end(), 0.0f);
    for (size_t k = 0; k < (size_t)numBins; ++k)
    {
        const int target = (int)((float)k * ratio + 0.5f);
        if (target >= 0 && target < numBins)
        {
            synthesisMagnitude[(size_t)target] += analysisMagnitude[k];
            synthesisFrequency[(size_t)target] = analysisFrequency[k] * ratio;
        }
    }

    // Synthesis: advance each bin's phase at its new frequency. A bin's own advance of k
    // quarter turns per hop counts modulo a whole turn, and the sum stays within one turn:
    // a sum that grew with time would lose the float's precision within a minute.
    for (int k = 0; k < paddedBins; k += 8)
    {
        const L index = binIndexLanes<L>(k);
        const L binFrequency = index * binWidth;
        const L ownTurn =
            lanesOf<L>(0.0f, expectedPhaseStep, 2.0f * expectedPhaseStep, 3.0f * expectedPhaseStep, 0.0f,
                       expectedPhaseStep, 2.0f * expectedPhaseStep, 3.0f * expectedPhaseStep);
        const L advance =
            (loadLanes<L>(&synthesisFrequency[(size_t)k]) - binFrequency) / binWidth * twoPi * hopFraction +
            ownTurn;
        storeLanes(&sumPhase[(size_t)k], loadLanes<L>(&sumPhase[(size_t)k]) + advance);
    }
    Maths::wrapAndSinCos(sumPhase.data(), binSine.data(), binCosine.data(), paddedBins);
    for (size_t k = 0; k < (size_t)numBins; ++k)
    {
        bins[2 * k] = binCosine[k] * synthesisMagnitude[k];
        bins[2 * k + 1] = binSine[k] * synthesisMagnitude[k];
    }
    fft.inverse();

    // The frame's windowed output joins the overlapping ones; its first hop is complete.
    for (size_t j = 0; j < (size_t)frameSize; ++j)
        outputAccumulator[j] += window[j] * time[j] * inverseNorm;
    std::copy(outputAccumulator.begin(), outputAccumulator.begin() + hopSize, outputFifo.begin());
    std::copy(outputAccumulator.begin() + hopSize, outputAccumulator.end(), outputAccumulator.begin());
    std::fill(outputAccumulator.end() - hopSize, outputAccumulator.end(), 0.0f);
    std::copy(inputFifo.begin() + hopSize, inputFifo.end(), inputFifo.begin());
}

void ShimmerPitchShifter::runFrameReference(float ratio) noexcept
{
    runFrame<Lanes8, ReferencePhaseMaths>(ratio);
}

void ShimmerPitchShifter::runFrameBaseline(float ratio) noexcept
{
    runFrame<Lanes8, LanePhaseMaths<Lanes8>>(ratio);
}

#if QUELLORA_WIDE_LANES
// The same frame built for AVX2 (without FMA: the arithmetic stays operation for operation),
// chosen at run time.
[[gnu::target("avx2")]] void ShimmerPitchShifter::runFrameWide(float ratio) noexcept
{
    runFrame<Wide8, LanePhaseMaths<Wide8>>(ratio);
}
#else
void ShimmerPitchShifter::runFrameWide(float ratio) noexcept
{
    runFrame<Lanes8, LanePhaseMaths<Lanes8>>(ratio);
}
#endif

} // namespace quellora
