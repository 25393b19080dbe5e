/*
 * Holds a default-constructed EngineSettings against the defaults in parameterTable, and the
 * table's percentages against the fractions made from them, so that the two cannot drift apart
 * unnoticed.
 */
#include "dsp/EngineSettings.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace quellora;

TEST(EngineDefaults, SettingsStartAtTheTableDefaults)
{
    struct Case
    {
        ParameterIndex index;
        float EngineSettings::*member;
    };
    // Pairs each table entry with its member through a pointer to member. A new numeric setting
    // needs a row here, as nothing else in the test would notice it.
    const Case cases[] = {
        {ParameterIndex::decayTime, &EngineSettings::decayTime},
        {ParameterIndex::preDelay, &EngineSettings::preDelay},
        {ParameterIndex::earlyReflMix, &EngineSettings::earlyReflMix},
        {ParameterIndex::diffusion, &EngineSettings::diffusion},
        {ParameterIndex::stereoWidth, &EngineSettings::stereoWidth},
        {ParameterIndex::hfDamping, &EngineSettings::hfDamping},
        {ParameterIndex::lfDamping, &EngineSettings::lfDamping},
        {ParameterIndex::wetDryMix, &EngineSettings::wetDryMix},
        {ParameterIndex::outputGain, &EngineSettings::outputGain},
        {ParameterIndex::shimmerAmount, &EngineSettings::shimmerAmount},
        {ParameterIndex::shimmerPitch, &EngineSettings::shimmerPitch},
        {ParameterIndex::shimmerDecay, &EngineSettings::shimmerDecay},
        {ParameterIndex::modDepth, &EngineSettings::modDepth},
        {ParameterIndex::modRate, &EngineSettings::modRate},
    };
    const EngineSettings settings;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(parameterTable[c.index].id);
        EXPECT_EQ(settings.*c.member, parameterTable[c.index].defaultValue);
    }
    // The table stores the switch as a float, and 0.5 or more counts as on.
    EXPECT_EQ(settings.shimmerHarmonicLock,
              parameterTable[ParameterIndex::shimmerHarmonicLock].defaultValue >= 0.5f);
}

TEST(EngineDefaults, APercentageStartsAtTheNearestFloatToItsFraction)
{
    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& spec = parameterTable[i];
        if (std::strcmp(spec.label, "%") != 0)
            continue;
        SCOPED_TRACE(spec.id);
        // Divides in double and rounds to float once. Multiplying by 0.01f instead would round
        // twice and could end on a neighbouring float, which this exact comparison rejects.
        EXPECT_EQ(defaultFraction((ParameterIndex)i), (float)((double)spec.defaultValue / 100.0));
    }
}
