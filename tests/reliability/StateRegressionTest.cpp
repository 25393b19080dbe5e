#include "ReliabilityFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quellora;
using namespace quellora::reliability;

namespace
{

juce::MemoryBlock stateWithValueText(const char* valueText)
{
    juce::XmlElement root("QUELLORA_STATE");
    for (const auto& p : parameterTable)
    {
        auto* child = root.createNewChildElement("PARAM");
        child->setAttribute("id", p.id);
        child->setAttribute("value", valueText);
    }
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(root, block);
    return block;
}

} // namespace

// A saved state is host data and may be damaged: a value that reads as NaN or infinity must
// not reach the parameters, where the audio thread would read it.
TEST(StateRegression, NonNumberValuesNeverLeaveAParameterOutsideItsRange)
{
    for (const char* text : {"nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e39", "-1e39", "3.4e38"})
    {
        SCOPED_TRACE(text);
        QuelloraProcessor processor;
        setParameter(processor, decayTime, 7.0f);
        const auto state = stateWithValueText(text);
        processor.setStateInformation(state.getData(), (int)state.getSize());
        if (!std::isfinite(juce::String(text).getFloatValue()))
        {
            EXPECT_NEAR(processor.getParameterValue(decayTime), 7.0f, 1e-4f)
                << "a non-number keeps the value";
        }
        for (size_t i = 0; i < parameterTable.size(); ++i)
        {
            const float v = processor.getParameterValue((ParameterIndex)i);
            EXPECT_TRUE(std::isfinite(v) && v >= parameterTable[i].minimum && v <= parameterTable[i].maximum)
                << parameterTable[i].id << " = " << v;
        }
    }
}
