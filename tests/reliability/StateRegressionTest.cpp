#include "ReliabilityFixtures.h"
#include "plugin/StateCodec.h"
#include "support/HostileStates.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quellora;
using namespace quellora::testing;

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

// Blocks that corrupted memory, recursed until the stack ended, expanded entities for
// minutes or parsed in quadratic time: each is refused, with a reason, and changes nothing.
TEST(StateRegression, HostileBlocksAreRefusedAndChangeNothing)
{
    QuelloraProcessor processor;
    setParameter(processor, wetDryMix, 61.0f);
    for (const auto& state : quellora::testing::hostileStates())
    {
        SCOPED_TRACE(state.what);
        juce::String whyNot;
        EXPECT_FALSE(readStateBlock(state.block.getData(), state.block.getSize(), whyNot).isValid());
        EXPECT_TRUE(whyNot.isNotEmpty());
        processor.setStateInformation(state.block.getData(), (int)state.block.getSize());
        EXPECT_NEAR(processor.getParameterValue(wetDryMix), 61.0f, 1e-3f);
    }

    // The block they are built from is a good state.
    const auto good = quellora::testing::wrapStateText(quellora::testing::stateTextSettingWetDryMixTo5());
    processor.setStateInformation(good.getData(), (int)good.getSize());
    EXPECT_NEAR(processor.getParameterValue(wetDryMix), 5.0f, 1e-3f);
}

// The flat reader gives the very tree JUCE's own parser gives for every state the plug-in
// writes, and for the ways a state may be laid out by hand or by an older version.
TEST(StateRegression, ReaderGivesTheTreeJuceGivesForEveryGoodState)
{
    QuelloraProcessor processor;
    std::vector<std::pair<juce::String, juce::MemoryBlock>> blocks;
    const auto save = [&](const juce::String& what)
    {
        auto state = processor.parameterTree().copyState();
        // Non-ASCII, markup characters and a tab in the picture's and the preset's names, written as
        // references.
        state.setProperty("imageFilePath", "/tmp/Sonnenuntergang \xc3\xbc\xe2\x82\xac &<>\"'\t.png", nullptr);
        state.setProperty("presetName", "Gro\xc3\x9f & <Halle> \"1\"", nullptr);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(*state.createXml(), block);
        blocks.emplace_back(what, block);
    };
    save("fresh");
    setAllParameters(processor, [](const ParameterSpec& p) { return p.minimum; });
    save("minima");
    setAllParameters(processor, [](const ParameterSpec& p) { return p.maximum; });
    save("maxima");

    const char* handWritten[] = {
        "<QUELLORA_STATE>\n  <PARAM id=\"wetDryMix\" value=\"5\"/>\n</QUELLORA_STATE>\n",
        "<QUELLORA_STATE imageFilePath='/a b/c.png'><PARAM id='wetDryMix' "
        "value='5'></PARAM></QUELLORA_STATE>",
        "<?xml version=\"1.0\"?>\r\n<S><PARAM  id = \"wetDryMix\"\tvalue=\"&#53;&#x2E;&#x30;\" /></S>",
        "<S a=\"&amp;&lt;&gt;&quot;&apos;&#233;&#x1F3B5;\"><PARAM id=\"wetDryMix\" value=\"5\"/></S>",
    };
    for (const char* text : handWritten)
        blocks.emplace_back(text, quellora::testing::wrapStateText(text));

    for (const auto& [what, block] : blocks)
    {
        SCOPED_TRACE(what);
        juce::String whyNot;
        const auto tree = readStateBlock(block.getData(), block.getSize(), whyNot);
        ASSERT_TRUE(tree.isValid()) << whyNot;
        const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int)block.getSize());
        ASSERT_NE(xml, nullptr);
        EXPECT_TRUE(tree.isEquivalentTo(juce::ValueTree::fromXml(*xml)))
            << tree.toXmlString() << "\n"
            << juce::ValueTree::fromXml(*xml).toXmlString();
    }
}
