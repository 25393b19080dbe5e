#pragma once

#include "dsp/DspMath.h"
#include "dsp/RealFft.h"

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
    static constexpr int overlap = 4;
    static constexpr int hopSize = frameSize / overlap;
    static constexpr int numBins = frameSize / 2 + 1;
    static constexpr int firstFifoPosition = frameSize - hopSize;

    // Everything below follows from the frame and the hop. Both are powers of two, so each
    // quotient is exact and keeps the float the shifter has always used.
    static constexpr float inverseFrameSize = 1.0f / (float)frameSize;
    static constexpr float hopFraction = (float)hopSize / (float)frameSize;
    // A bin's phase advance over one hop at the bin's own centre frequency, per bin index.
    static constexpr float expectedPhaseStep = twoPi * hopFraction;
    static_assert(inverseFrameSize == 0.00048828125f);
    static_assert(hopFraction == 0.25f);
    static_assert(expectedPhaseStep == 1.5707964f);
    static_assert((float)overlap * hopFraction == 1.0f);

    // The per-bin phase maths: eight bins at a time (AVX2 where the processor has it, else
    // SSE2), in SSE2 only, or one bin at a time through the C library: the reference the
    // lane paths are checked against.
    enum class PhasePath
    {
        lanes,
        baselineLanes,
        reference
    };

    // Allocates and plans the transforms: call before playback, off the audio thread.
    void prepare(double sampleRate);
    void reset() noexcept;

    // Pushes n samples of in, adds feedback times the shifted signal to out (which the
    // caller has zeroed) and runs a frame every hopSize samples. A frame runs whole in the
    // block that completes its hop: its output starts with the very next sample (the window
    // rises from the frame's first sample on), so no part of it can wait for later blocks
    // without adding a hop of delay to the shimmer.
    void process(const float* in, float* out, int n, float feedback, float ratio) noexcept;
    void processFrame(float ratio) noexcept;

    void setPhasePath(PhasePath path) noexcept { phasePath = path; }

    float getWindowNorm() const noexcept { return windowNorm; }
    float getBinWidth() const noexcept { return binWidth; }

private:
    // The bin arrays run in whole groups of eight.
    static constexpr int paddedBins = (numBins + 7) / 8 * 8;

    template <class L, class Maths> void runFrame(float ratio) noexcept;
    void runFrameReference(float ratio) noexcept;
    void runFrameBaseline(float ratio) noexcept;
    void runFrameWide(float ratio) noexcept;

    RealFft fft;
    PhasePath phasePath = PhasePath::lanes;
    bool wideLanes = false; // the processor runs AVX2
    float sampleRate = 44100.0f;
    float binWidth = 0.0f;
    float windowNorm = 0.0f;
    float inverseNorm = 0.0f; // windowNorm over the frame size: the inverse transform is unscaled
    std::vector<float> window;
    std::vector<float> binReal, binImaginary, binSine, binCosine, lastPhase, sumPhase, analysisMagnitude,
        analysisFrequency, synthesisMagnitude, synthesisFrequency;
    std::vector<float> inputFifo, outputFifo, outputAccumulator;
    int fifoPosition = firstFifoPosition;
};

} // namespace quellora
