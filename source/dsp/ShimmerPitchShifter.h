#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace quellora
{

// Consonant steps for the harmonic lock, in semitones.
inline constexpr std::array<float, 13> harmonicIntervals{-24.0f, -19.0f, -17.0f, -12.0f, -7.0f, -5.0f, 0.0f,
                                                         5.0f,   7.0f,   12.0f,  17.0f,  19.0f, 24.0f};

// Pitch ratio of the shimmer; with the lock the interval snaps to the nearest consonant step
// (a tie goes to the lower one). Two octaves either way at most.
float shimmerPitchRatio(float semitones, bool harmonicLock) noexcept;

// How much of the shifted tail goes back into the network: never above 0.55.
float shimmerFeedbackAmount(float amount, float decay) noexcept;

// Phase-vocoder pitch shifter with a 2048-sample frame and a 512-sample hop.
class ShimmerPitchShifter
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int frameSize = 1 << fftOrder;
    static constexpr int hopSize = 512;
    static constexpr int numBins = frameSize / 2 + 1;
    static constexpr int firstFifoPosition = frameSize - hopSize;

    void prepare(double sampleRate);
    void reset() noexcept;

    // Pushes n samples of in, adds feedback times the shifted signal to out (which the
    // caller has zeroed) and runs a frame every 512 samples.
    void process(const float* in, float* out, int n, float feedback, float ratio) noexcept;
    void processFrame(float ratio) noexcept;

    float getWindowNorm() const noexcept { return windowNorm; }
    float getBinWidth() const noexcept { return binWidth; }

private:
    juce::dsp::FFT fft{fftOrder};
    float sampleRate = 44100.0f;
    float binWidth = 0.0f;
    float expectedPhaseStep = 1.5707964f;
    float windowNorm = 0.0f;
    std::vector<float> window, fftBuffer;
    std::vector<float> lastPhase, sumPhase, analysisMagnitude, analysisFrequency, synthesisMagnitude,
        synthesisFrequency;
    std::vector<float> inputFifo, outputFifo, outputAccumulator;
    int fifoPosition = firstFifoPosition;
};

} // namespace quellora
