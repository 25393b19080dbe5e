#pragma once

#include "core/NetworkShape.h"

#include <array>

namespace quellora
{

// Everything the engine needs for one block, in the parameters' own units. Built afresh on
// the audio thread's stack for every block; the engine reads nothing else.
struct EngineSettings
{
    float decayTime = 2.5f;     // seconds
    float preDelay = 20.0f;     // milliseconds
    float earlyReflMix = 50.0f; // percent
    float diffusion = 50.0f;    // percent
    float stereoWidth = 100.0f; // percent
    float hfDamping = 40.0f;    // percent
    float lfDamping = 20.0f;    // percent
    float wetDryMix = 40.0f;    // percent
    float outputGain = 0.0f;    // decibels
    float shimmerAmount = 0.0f; // percent
    float shimmerPitch = 12.0f; // semitones
    float shimmerDecay = 1.0f;  // factor
    bool shimmerHarmonicLock = false;
    float modDepth = 20.0f; // percent
    float modRate = 0.5f;   // hertz
    LineArray lineDecayScale{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    LineArray lineLengthMs = basePrimes;
    Matrix feedbackMatrix{};
    bool hasLineData = false;
    // Share of feedbackMatrix in the mix against the Hadamard mix (0..1); used with line data.
    float matrixBlend = 0.0f;
};

} // namespace quellora
