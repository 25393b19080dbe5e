#pragma once

#include "core/AnalysisModeCount.h"

#include <array>

namespace quellora
{

enum class ParameterKind
{
    floating,
    choice,
    boolean
};

// One row of the parameter table: everything the host, the editor, the saved state and
// the CLI's --set checking need to know about a parameter.
struct ParameterSpec
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float minimum;
    float maximum;
    float interval; // 0 for a continuous range
    float skew;     // 1 for a linear range
    float defaultValue;
    const char* label;
};

// Index of each parameter in the table; also the order of the processor's cached values.
enum ParameterIndex
{
    decayTime,
    preDelay,
    earlyReflMix,
    diffusion,
    stereoWidth,
    hfDamping,
    lfDamping,
    wetDryMix,
    outputGain,
    imageInfluence,
    analysisMode,
    shimmerAmount,
    shimmerPitch,
    shimmerDecay,
    shimmerHarmonicLock,
    modDepth,
    modRate,
    numParameters
};

// The host's order of the parameters, and the order in which they are created. The only
// place a default is written: the engine's settings and smoothers start from these.
inline constexpr std::array<ParameterSpec, numParameters> parameterTable{{
    {"decayTime", "Decay Time", ParameterKind::floating, 0.1f, 60.0f, 0.0f, 0.25f, 2.5f, "s"},
    {"preDelay", "Pre-Delay", ParameterKind::floating, 0.0f, 200.0f, 0.0f, 0.5f, 20.0f, "ms"},
    {"earlyReflMix", "Early Refl Mix", ParameterKind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, "%"},
    {"diffusion", "Diffusion", ParameterKind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, "%"},
    {"stereoWidth", "Stereo Width", ParameterKind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "%"},
    {"hfDamping", "HF Damping", ParameterKind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 40.0f, "%"},
    {"lfDamping", "LF Damping", ParameterKind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 20.0f, "%"},
    {"wetDryMix", "Wet/Dry", ParameterKind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 40.0f, "%"},
    {"outputGain", "Output Gain", ParameterKind::floating, -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"},
    {"imageInfluence", "Image Influence", ParameterKind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%"},
    {"analysisMode", "Analysis Mode", ParameterKind::choice, 0.0f, (float)(numAnalysisModes - 1), 1.0f, 1.0f,
     0.0f, ""},
    {"shimmerAmount", "Shimmer Amount", ParameterKind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%"},
    {"shimmerPitch", "Shimmer Pitch", ParameterKind::floating, -24.0f, 24.0f, 0.1f, 1.0f, 12.0f, "st"},
    {"shimmerDecay", "Shimmer Decay", ParameterKind::floating, 0.5f, 2.0f, 0.01f, 1.0f, 1.0f, "x"},
    {"shimmerHarmonicLock", "Harmonic Lock", ParameterKind::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, ""},
    {"modDepth", "Mod Depth", ParameterKind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 20.0f, "%"},
    {"modRate", "Mod Rate", ParameterKind::floating, 0.1f, 10.0f, 0.0f, 0.5f, 0.5f, "Hz"},
}};

// A parameter's default, in the parameter's own units.
constexpr float defaultOf(ParameterIndex index) noexcept
{
    return parameterTable[index].defaultValue;
}

} // namespace quellora
