#include "dsp/ShimmerPitchShifter.h"

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace quellora
{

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
    binWidth = sampleRate * inverseFrameSize;

    window.resize((size_t)frameSize);
    double sumOfSquares = 0.0;
    for (size_t i = 0; i < window.size(); ++i)
    {
        window[i] = (1.0f - std::cos((float)i * twoPi / (float)frameSize)) * 0.5f;
        sumOfSquares += (double)window[i] * (double)window[i];
    }
    windowNorm = (float)(hopSize / sumOfSquares);

    fftBuffer.assign((size_t)(2 * frameSize), 0.0f);
    for (auto* bins : {&lastPhase, &sumPhase, &analysisMagnitude, &analysisFrequency, &synthesisMagnitude,
                       &synthesisFrequency})
        bins->assign((size_t)numBins, 0.0f);
    inputFifo.assign((size_t)frameSize, 0.0f);
    outputFifo.assign((size_t)frameSize, 0.0f);
    outputAccumulator.assign((size_t)(2 * frameSize), 0.0f);
    fifoPosition = firstFifoPosition;
}

void ShimmerPitchShifter::reset() noexcept
{
    for (auto* data : {&fftBuffer, &lastPhase, &sumPhase, &analysisMagnitude, &analysisFrequency,
                       &synthesisMagnitude, &synthesisFrequency, &inputFifo, &outputFifo, &outputAccumulator})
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
    for (size_t j = 0; j < (size_t)frameSize; ++j)
        fftBuffer[j] = window[j] * inputFifo[j];
    std::fill(fftBuffer.begin() + frameSize, fftBuffer.end(), 0.0f);
    fft.performRealOnlyForwardTransform(fftBuffer.data(), true);

    // Analysis: each bin's magnitude and true frequency from its phase advance over one hop.
    // The library calls run in a loop of their own so the arithmetic around them vectorises.
    for (size_t k = 0; k < (size_t)numBins; ++k)
    {
        const float re = fftBuffer[2 * k];
        const float im = fftBuffer[2 * k + 1];
        analysisMagnitude[k] = std::sqrt(re * re + im * im);
        analysisFrequency[k] = std::atan2(im, re); // the phase, until the next loop
    }
    for (size_t k = 0; k < (size_t)numBins; ++k)
    {
        const float phase = analysisFrequency[k];
        float delta = phase - lastPhase[k];
        lastPhase[k] = phase;
        delta = delta - (float)k * expectedPhaseStep;
        int q = (int)(delta / pi);
        if (q >= 0)
            q = q + (q & 1);
        else
            q = q - (q & 1);
        delta = delta - pi * (float)q;
        analysisFrequency[k] = delta * (float)overlap / twoPi * binWidth + (float)k * binWidth;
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

    // Synthesis: accumulate each bin's phase at its new frequency.
    for (size_t k = 0; k < (size_t)numBins; ++k)
    {
        const float binFrequency = (float)k * binWidth;
        sumPhase[k] += (synthesisFrequency[k] - binFrequency) / binWidth * twoPi * hopFraction +
                       (float)k * expectedPhaseStep;
    }
    for (size_t k = 0; k < (size_t)numBins; ++k)
    {
        float sine, cosine;
        sincosf(sumPhase[k], &sine, &cosine); // the same values as sinf and cosf, in one call
        fftBuffer[2 * k] = cosine * synthesisMagnitude[k];
        fftBuffer[2 * k + 1] = sine * synthesisMagnitude[k];
    }
    fft.performRealOnlyInverseTransform(fftBuffer.data());

    for (size_t j = 0; j < (size_t)frameSize; ++j)
        outputAccumulator[j] += window[j] * fftBuffer[j] * windowNorm;
    std::copy(outputAccumulator.begin(), outputAccumulator.begin() + hopSize, outputFifo.begin());
    std::copy(outputAccumulator.begin() + hopSize, outputAccumulator.end(), outputAccumulator.begin());
    std::fill(outputAccumulator.end() - hopSize, outputAccumulator.end(), 0.0f);
    std::copy(inputFifo.begin() + hopSize, inputFifo.end(), inputFifo.begin());
}

} // namespace quellora
