#include "plugin/FactoryPresets.h"

namespace quellora
{

// Made by ear on drums, voice, piano and pads. Small spaces get early reflections and high damping,
// plates dense diffusion and little early energy, the long ones a lower wet level and gain so that
// their build-up does not swamp the dry signal.
// clang-format off
const std::array<FactoryPreset, 16> factoryPresets{{
    //  name                 decay  pre  e.refl diff width hf  lf  wet  gain  shim  pitch  s.dec  lock   depth rate
    {"Small Room",           0.5f,   3,  65,    60,  70,  55, 15, 22,   0.0f,  0,   12,   1.0f,  false,  8, 0.6f},
    {"Vocal Booth",          0.3f,   0,  75,    45,  50,  65, 10, 15,   0.0f,  0,   12,   1.0f,  false,  5, 0.8f},
    {"Vocal Plate",          1.8f,  30,  10,    85,  90,  25, 35, 28,   0.0f,  0,   12,   1.0f,  false, 25, 0.7f},
    {"Snare Plate",          1.1f,   8,  15,    90,  85,  15, 45, 30,   0.0f,  0,   12,   1.0f,  false, 12, 1.3f},
    {"Slapback Space",       0.4f, 110,  70,    30,  60,  50, 25, 25,   0.0f,  0,   12,   1.0f,  false,  5, 0.5f},
    {"Dark Chamber",         1.6f,  18,  45,    65,  80,  75, 15, 30,   0.0f,  0,   12,   1.0f,  false, 12, 0.5f},
    {"Chorus Room",          1.4f,  10,  40,    70, 100,  40, 20, 35,   0.0f,  0,   12,   1.0f,  false, 80, 2.5f},
    {"Drum Hall",            2.2f,  12,  55,    75, 100,  45, 40, 26,   0.0f,  0,   12,   1.0f,  false, 15, 0.5f},
    {"Piano Hall",           2.6f,  20,  35,    75,  95,  40, 25, 28,   0.0f,  0,   12,   1.0f,  false, 18, 0.45f},
    {"Concert Hall",         3.0f,  28,  40,    70, 100,  45, 20, 32,   0.0f,  0,   12,   1.0f,  false, 20, 0.4f},
    {"Cathedral",            8.5f,  65,  35,    80, 100,  55, 10, 42,  -1.0f,  0,   12,   1.0f,  false, 15, 0.3f},
    {"Shimmer Pad",          6.0f,  40,  15,    85, 100,  35, 25, 55,  -2.0f, 45,   12,   1.3f,  true,  35, 0.4f},
    {"Fifth Shimmer",        4.5f,  30,  20,    80, 100,  40, 25, 45,  -1.5f, 35,    7,   1.15f, true,  25, 0.5f},
    {"Sub Octave Cloud",     7.0f,  50,  10,    90, 100,  60,  5, 45,  -2.0f, 30,  -12,   1.2f,  true,  30, 0.3f},
    {"Long Ambient Wash",   18.0f,  90,  10,    95, 100,  50, 30, 60,  -3.0f, 12,   12,   1.1f,  true,  45, 0.25f},
    {"Frozen Space",        60.0f,   0,   5,   100, 100,  40, 40, 70,  -4.0f,  0,   12,   1.0f,  false, 30, 0.2f},
}};
// clang-format on

std::array<ParameterValue, numParameters - 2> valuesOf(const FactoryPreset& p)
{
    return {{
        {decayTime, p.decayTime},
        {preDelay, p.preDelay},
        {earlyReflMix, p.earlyReflMix},
        {diffusion, p.diffusion},
        {stereoWidth, p.stereoWidth},
        {hfDamping, p.hfDamping},
        {lfDamping, p.lfDamping},
        {wetDryMix, p.wetDryMix},
        {outputGain, p.outputGain},
        {shimmerAmount, p.shimmerAmount},
        {shimmerPitch, p.shimmerPitch},
        {shimmerDecay, p.shimmerDecay},
        {shimmerHarmonicLock, p.harmonicLock ? 1.0f : 0.0f},
        {modDepth, p.modDepth},
        {modRate, p.modRate},
    }};
}

int findFactoryPreset(const juce::String& name)
{
    for (size_t i = 0; i < factoryPresets.size(); ++i)
        if (name.trim().equalsIgnoreCase(factoryPresets[i].name))
            return (int)i;
    return -1;
}

} // namespace quellora
