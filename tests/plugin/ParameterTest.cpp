/*
 * Checks the processor's parameters as a host sees them: order, names, ranges, defaults, text and
 * skew. A hand-written table of expected rows is walked alongside the processor's own list, and
 * both must agree row by row. The other tests reach parameters by id through the parameter tree
 * and compare plain values with the normalised 0 to 1 form. Each test builds its own processor, so
 * no value carries over from one to the next.
 */
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace quellora;

namespace
{

// Written out apart from the plugin's parameterTable, so that a change there by mistake fails
// here. A row's position matters as much as its contents.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    const char* label;
    const char* defaultText; // what the host shows for the default; null: seven decimals
};

// What a host must see, in the host's order.
const ExpectedParameter expectedParameters[] = {
    {"decayTime", "Decay Time", 0.1f, 60.0f, 2.5f, "s", nullptr},
    {"preDelay", "Pre-Delay", 0.0f, 200.0f, 20.0f, "ms", nullptr},
    {"earlyReflMix", "Early Refl Mix", 0.0f, 100.0f, 50.0f, "%", "50.0"},
    {"diffusion", "Diffusion", 0.0f, 100.0f, 50.0f, "%", "50.0"},
    {"stereoWidth", "Stereo Width", 0.0f, 100.0f, 100.0f, "%", "100.0"},
    {"hfDamping", "HF Damping", 0.0f, 100.0f, 40.0f, "%", "40.0"},
    {"lfDamping", "LF Damping", 0.0f, 100.0f, 20.0f, "%", "20.0"},
    {"wetDryMix", "Wet/Dry", 0.0f, 100.0f, 40.0f, "%", "40.0"},
    {"outputGain", "Output Gain", -24.0f, 12.0f, 0.0f, "dB", "0.0"},
    {"imageInfluence", "Image Influence", 0.0f, 100.0f, 0.0f, "%", "0.0"},
    {"analysisMode", "Analysis Mode", 0.0f, 3.0f, 0.0f, "", "Chromatic"},
    {"shimmerAmount", "Shimmer Amount", 0.0f, 100.0f, 0.0f, "%", "0.0"},
    {"shimmerPitch", "Shimmer Pitch", -24.0f, 24.0f, 12.0f, "st", "12.0"},
    {"shimmerDecay", "Shimmer Decay", 0.5f, 2.0f, 1.0f, "x", "1.00"},
    {"shimmerHarmonicLock", "Harmonic Lock", 0.0f, 1.0f, 0.0f, "", "Off"},
    {"modDepth", "Mod Depth", 0.0f, 100.0f, 20.0f, "%", "20.0"},
    {"modRate", "Mod Rate", 0.1f, 10.0f, 0.5f, "Hz", nullptr},
};

} // namespace

TEST(Parameters, HostSeesTheTableInOrderWithDefaultsLabelsAndText)
{
    QuelloraProcessor processor;
    const auto& params = processor.getParameters();
    // Must stop the test on a mismatch: the loop below indexes the processor's list by table row
    // and would run past its end if that list were shorter.
    ASSERT_EQ(params.size(), (int)std::size(expectedParameters));

    for (size_t i = 0; i < std::size(expectedParameters); ++i)
    {
        const auto& e = expectedParameters[i];
        SCOPED_TRACE(e.id);
        // The host's list holds base class pointers; id and range exist only from
        // RangedAudioParameter on.
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(params[(int)i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), e.id);
        EXPECT_EQ(p->getName(100), e.name);
        EXPECT_EQ(p->getLabel(), e.label);
        EXPECT_FLOAT_EQ(p->getNormalisableRange().start, e.minimum);
        EXPECT_FLOAT_EQ(p->getNormalisableRange().end, e.maximum);
        // The default is kept normalised, so it is converted back before comparing: outputGain's
        // 0.6667 becomes -24 + 0.6667 * 36 = 0 dB.
        EXPECT_FLOAT_EQ(p->convertFrom0to1(p->getDefaultValue()), e.defaultValue);
        // Casting the row number also ties the ParameterIndex enum to the same order as the host's
        // list.
        EXPECT_FLOAT_EQ(processor.getParameterValue((ParameterIndex)i), e.defaultValue);
        const auto text = p->getText(p->getDefaultValue(), 100);
        if (e.defaultText != nullptr)
            EXPECT_EQ(text, e.defaultText);
        else
        {
            // A continuous range prints seven decimals; the skewed default round-trips
            // through its normalised value.
            EXPECT_EQ(text.fromFirstOccurrenceOf(".", false, false).length(), 7) << text;
            EXPECT_NEAR(text.getFloatValue(), e.defaultValue, 1e-5f);
        }
        EXPECT_TRUE(p->isAutomatable());
        EXPECT_FALSE(p->isMetaParameter());
    }
}

TEST(Parameters, SkewPutsTheControlCentresWhereTheUserExpectsThem)
{
    QuelloraProcessor processor;
    struct Case
    {
        const char* id;
        float centre;
    };
    // Worked centres: decayTime gives 0.1 + 59.9 * 0.0625 = 3.84375, preDelay 200 * 0.25 = 50,
    // modRate 0.1 + 9.9 * 0.25 = 2.575. The last two cases are linear, so they sit at the plain
    // midpoint.
    for (const auto& c : {Case{"decayTime", 3.84375f}, Case{"preDelay", 50.0f}, Case{"modRate", 2.575f},
                          Case{"outputGain", -6.0f}, Case{"diffusion", 50.0f}})
    {
        auto* p = processor.parameterTree().getParameter(c.id);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->convertFrom0to1(0.5f), c.centre, 1e-4f) << c.id;
    }
    // outputGain starts two thirds up its range, not at its centre.
    auto* gain = processor.parameterTree().getParameter("outputGain");
    // 0 dB lies 24 of 36 dB above the minimum.
    EXPECT_NEAR(gain->getDefaultValue(), 2.0f / 3.0f, 1e-6f);
}

TEST(Parameters, StepsChoicesAndToggle)
{
    QuelloraProcessor processor;
    EXPECT_FLOAT_EQ(processor.parameterTree().getParameterRange("shimmerDecay").interval, 0.01f);
    EXPECT_FLOAT_EQ(processor.parameterTree().getParameterRange("shimmerPitch").interval, 0.1f);
    // An interval of 0 means no steps.
    EXPECT_FLOAT_EQ(processor.parameterTree().getParameterRange("decayTime").interval, 0.0f);

    auto* mode =
        dynamic_cast<juce::AudioParameterChoice*>(processor.parameterTree().getParameter("analysisMode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->choices, juce::StringArray({"Chromatic", "Structural", "Spectral", "Textural"}));
    // Index 3 is the top of the range 0 to 3, so the host is sent 1.0. Reading it back through the
    // processor gives the index again, not the normalised value.
    mode->setValueNotifyingHost(mode->convertTo0to1(3.0f));
    EXPECT_EQ(mode->getCurrentChoiceName(), "Textural");
    EXPECT_FLOAT_EQ(processor.getParameterValue(analysisMode), 3.0f);
    // AudioParameterChoice makes its text functions private, so they are called through the base
    // class, as a host does.
    const juce::AudioProcessorParameter& hostView = *mode;
    EXPECT_EQ(hostView.getText(hostView.getValue(), 100), "Textural");
    EXPECT_FLOAT_EQ(hostView.getValueForText("Spectral"), mode->convertTo0to1(2.0f));

    auto* lock = processor.parameterTree().getParameter("shimmerHarmonicLock");
    EXPECT_EQ(lock->getText(1.0f, 100), "On");
    EXPECT_EQ(lock->getText(0.0f, 100), "Off");

    // Typed text is parsed as a decimal number in the parameter's unit.
    auto* decay = processor.parameterTree().getParameter("decayTime");
    // The text becomes a normalised, skewed value first; converting it back must give the 10
    // seconds typed.
    EXPECT_NEAR(decay->convertFrom0to1(decay->getValueForText("10")), 10.0f, 1e-4f);
}

TEST(Parameters, FreshInstanceIsNotSteeredByPictureOrShimmer)
{
    QuelloraProcessor processor;
    // Exact comparison, since even a tiny amount would let the picture or the shimmer in.
    EXPECT_EQ(processor.getParameterValue(imageInfluence), 0.0f);
    EXPECT_EQ(processor.getParameterValue(shimmerAmount), 0.0f);
}

TEST(Parameters, FindParameterIndexKnowsEveryIdAndNothingElse)
{
    // Walks the plugin's own table, so a new parameter is covered without an edit here.
    for (size_t i = 0; i < parameterTable.size(); ++i)
        EXPECT_EQ(findParameterIndex(parameterTable[i].id), (int)i);
    // The start of "decayTime" alone must not match; an id counts only as a whole.
    EXPECT_EQ(findParameterIndex("decay"), -1);
    EXPECT_EQ(findParameterIndex(""), -1);
}
