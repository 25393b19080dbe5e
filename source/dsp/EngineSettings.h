#pragma once

#include "core/NetworkShape.h"
#include "core/ParameterTable.h"

#include <array>

namespace quellora
{

// Everything the engine needs for one block, in the parameters' own units. Built afresh on
// the audio thread's stack for every block; the engine reads nothing else.
struct EngineSettings
{
    // Every knob starts at its default from the parameter table.
    float decayTime = defaultOf(ParameterIndex::decayTime);         // seconds
    float preDelay = defaultOf(ParameterIndex::preDelay);           // milliseconds
    float earlyReflMix = defaultOf(ParameterIndex::earlyReflMix);   // percent
    float diffusion = defaultOf(ParameterIndex::diffusion);         // percent
    float stereoWidth = defaultOf(ParameterIndex::stereoWidth);     // percent
    float hfDamping = defaultOf(ParameterIndex::hfDamping);         // percent
    float lfDamping = defaultOf(ParameterIndex::lfDamping);         // percent
    float wetDryMix = defaultOf(ParameterIndex::wetDryMix);         // percent
    float outputGain = defaultOf(ParameterIndex::outputGain);       // decibels
    float shimmerAmount = defaultOf(ParameterIndex::shimmerAmount); // percent
    float shimmerPitch = defaultOf(ParameterIndex::shimmerPitch);   // semitones
    float shimmerDecay = defaultOf(ParameterIndex::shimmerDecay);   // factor
    bool shimmerHarmonicLock = defaultOf(ParameterIndex::shimmerHarmonicLock) >= 0.5f;
    float modDepth = defaultOf(ParameterIndex::modDepth); // percent
    float modRate = defaultOf(ParameterIndex::modRate);   // hertz
    LineArray lineDecayScale{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    LineArray lineLengthMs = basePrimes;
    Matrix feedbackMatrix{};
    bool hasLineData = false;
    // Share of feedbackMatrix in the mix against the Hadamard mix (0..1); used with line data.
    float matrixBlend = 0.0f;
};

// The field that carries a float parameter's value, or null for a parameter the record holds
// otherwise (the harmonic lock) or not at all (the influence, the mode).
inline float EngineSettings::*knobFieldOf(ParameterIndex index) noexcept
{
    switch (index)
    {
        case decayTime:
            return &EngineSettings::decayTime;
        case preDelay:
            return &EngineSettings::preDelay;
        case earlyReflMix:
            return &EngineSettings::earlyReflMix;
        case diffusion:
            return &EngineSettings::diffusion;
        case stereoWidth:
            return &EngineSettings::stereoWidth;
        case hfDamping:
            return &EngineSettings::hfDamping;
        case lfDamping:
            return &EngineSettings::lfDamping;
        case wetDryMix:
            return &EngineSettings::wetDryMix;
        case outputGain:
            return &EngineSettings::outputGain;
        case shimmerAmount:
            return &EngineSettings::shimmerAmount;
        case shimmerPitch:
            return &EngineSettings::shimmerPitch;
        case shimmerDecay:
            return &EngineSettings::shimmerDecay;
        case modDepth:
            return &EngineSettings::modDepth;
        case modRate:
            return &EngineSettings::modRate;
        default:
            return nullptr;
    }
}

// A percentage parameter's default as the engine's 0..1 fraction, where its smoother starts.
// Divided rather than scaled by 0.01f: the quotient is the float nearest the fraction (40 %
// gives 0.4f, where 40 * 0.01f lands one step below).
constexpr float defaultFraction(ParameterIndex index) noexcept
{
    return defaultOf(index) / 100.0f;
}

} // namespace quellora
