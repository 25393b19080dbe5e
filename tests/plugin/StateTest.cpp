/*
 * Exercises how the processor saves its state as a binary block and takes one back, covering the
 * block's layout, refused input, the picture path and a full round trip. The helpers either take a
 * saved block apart (the XML text, a header integer) or build one by hand with a length field the
 * test chooses, so header and text can be broken separately. Most tests then pass a block to
 * setStateInformation and compare parameter values and the picture path with what was there before
 * or saved. Parameters are restored by the time that call returns, while a picture's analysis has
 * to be waited for before its result is read.
 */
#include "analysis/AnalysisModes.h"
#include "support/MessagePump.h"
#include "support/ProcessorHelpers.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

using namespace quellora;
using namespace quellora::testing;

namespace
{

// Drops the 8 header bytes in front and the zero byte at the end, so a 109-byte block yields 100
// bytes of text. The block must hold at least 9 bytes, or the length goes negative.
juce::String xmlTextOf(const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8, (int)block.getSize() - 9);
}

// Reads four bytes, so the offset must leave at least that many before the end of the block.
juce::uint32 littleEndianAt(const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianInt(static_cast<const char*>(block.getData()) + offset);
}

// Builds a block by hand, with a length field that need not match the text, which lets a test lie
// about the size while the bytes stay well formed.
juce::MemoryBlock wrap(const juce::String& xmlText, juce::int32 lengthField)
{
    juce::MemoryOutputStream out;
    // Written little-endian, the bytes come out as 56 43 32 21, which is the text "VC2!" the
    // layout test looks for.
    out.writeInt(0x21324356);
    out.writeInt(lengthField);
    out << xmlText;
    // The stream operator writes the text without its terminator, so the closing zero byte is
    // added here and is not counted in the length field.
    out.writeByte(0);
    return out.getMemoryBlock();
}

// The honest form: the length is counted in UTF-8 bytes, not characters, and leaves out the final
// zero.
juce::MemoryBlock wrap(const juce::String& xmlText)
{
    return wrap(xmlText, (juce::int32)xmlText.getNumBytesAsUTF8());
}

// A state whose parameters differ from the defaults everywhere, to see what a restore changes.
void setEveryParameterOffDefault(QuelloraProcessor& processor)
{
    for (auto* p : processor.getParameters())
    {
        // Picks the far side of the normalised range, so each value moves by at least 0.4: a
        // default of 0.5 goes to 0.1, and one of 0 goes to 0.9.
        const auto v = p->getDefaultValue() < 0.5f ? 0.9f : 0.1f;
        p->setValueNotifyingHost(v);
    }
}

// Values come in the order of the parameter enum, so two lists can be compared exactly with ==.
std::vector<float> parameterValues(const QuelloraProcessor& processor)
{
    std::vector<float> values;
    for (size_t i = 0; i < numParameters; ++i)
        values.push_back(processor.getParameterValue((ParameterIndex)i));
    return values;
}

} // namespace

TEST(State, BlockIsTheBinaryWrappedSingleLineXmlOfTheParameters)
{
    QuelloraProcessor processor;
    const auto block = saveState(processor);

    // Has to hold before the rest runs: the size arithmetic and the text extraction below both
    // subtract 9.
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(littleEndianAt(block, 0), 0x21324356u);
    EXPECT_EQ(juce::String(static_cast<const char*>(block.getData()), 4), "VC2!");
    EXPECT_EQ(littleEndianAt(block, 4), block.getSize() - 9);
    EXPECT_EQ(static_cast<const char*>(block.getData())[block.getSize() - 1], 0);

    const auto text = xmlTextOf(block);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QUELLORA_STATE")) << text;
    EXPECT_FALSE(text.containsAnyOf("\r\n"));
    EXPECT_FALSE(text.contains("imageFilePath"));

    auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "QUELLORA_STATE");
    // Together with the lookup by id below, this count rules out extra children as well as missing
    // ones.
    EXPECT_EQ(xml->getNumChildElements(), (int)parameterTable.size());
    for (const auto& spec : parameterTable)
    {
        auto* child = xml->getChildByAttribute("id", spec.id);
        ASSERT_NE(child, nullptr) << spec.id;
        EXPECT_EQ(child->getTagName(), "PARAM");
        EXPECT_NEAR(child->getDoubleAttribute("value"), spec.defaultValue, 1e-5) << spec.id;
    }
    // Values are written as plain decimal numbers in the parameter's unit (a skewed default
    // comes back through its normalised position, so it is 2.5 to float precision).
    EXPECT_EQ(xml->getChildByAttribute("id", "wetDryMix")->getStringAttribute("value"), "40.0");
    EXPECT_EQ(xml->getChildByAttribute("id", "analysisMode")->getStringAttribute("value"), "0.0");
    EXPECT_EQ(xml->getChildByAttribute("id", "shimmerHarmonicLock")->getStringAttribute("value"), "0.0");
    EXPECT_NEAR(xml->getChildByAttribute("id", "decayTime")->getDoubleAttribute("value"), 2.5, 1e-6);
}

TEST(State, ImagePathIsSavedOnlyWhileThePictureFileExists)
{
    TempFolder temp;
    const auto picture = writePng(makeFlatPicture(8, 8, juce::Colours::grey), temp.file("grey.png"));
    QuelloraProcessor processor;
    processor.loadImageFile(picture);
    // The path is set as soon as loadImageFile returns, so nothing here waits for the analysis.
    ASSERT_EQ(processor.getImageFilePath(), picture.getFullPathName());

    auto xml = juce::parseXML(xmlTextOf(saveState(processor)));
    EXPECT_EQ(xml->getStringAttribute("imageFilePath"), picture.getFullPathName());

    // The processor is not told of the deletion, so the next save can only leave the path out by
    // checking the file at that moment.
    picture.deleteFile();
    xml = juce::parseXML(xmlTextOf(saveState(processor)));
    EXPECT_FALSE(xml->hasAttribute("imageFilePath"));

    // Nor does a restored state's path outlive the restore when the picture is gone.
    QuelloraProcessor restored;
    const auto naming = stateNaming(restored, picture);
    restored.setStateInformation(naming.getData(), (int)naming.getSize());
    xml = juce::parseXML(xmlTextOf(saveState(restored)));
    EXPECT_FALSE(xml->hasAttribute("imageFilePath"));
}

TEST(State, BrokenBlocksChangeNothing)
{
    TempFolder temp;
    const auto picture = writePng(makeFlatPicture(8, 8, juce::Colours::grey), temp.file("grey.png"));
    QuelloraProcessor processor;
    // The broken blocks are mostly made from a fresh instance's defaults. Starting away from them
    // means that a block accepted by mistake would show up as changed values.
    setEveryParameterOffDefault(processor);
    processor.loadImageFile(picture);
    const auto before = parameterValues(processor);

    QuelloraProcessor freshInstance;
    const auto fresh = xmlTextOf(saveState(freshInstance));
    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    juce::MemoryBlock eightBytes = wrap("");
    // Wrapping an empty text gives 4 + 4 + 0 + 1 = 9 bytes; cutting it to 8 leaves a header with
    // nothing behind it.
    eightBytes.setSize(8);
    juce::MemoryBlock wrongMagic = wrap(fresh);
    // Only the first byte changes, so the length and the XML stay valid and the magic number alone
    // must cause the refusal.
    static_cast<char*>(wrongMagic.getData())[0] = 'X';
    const Case cases[] = {
        {"empty", juce::MemoryBlock()},
        {"exactly 8 bytes", eightBytes},
        {"zero length", wrap(fresh, 0)},
        {"negative length", wrap(fresh, -5)},
        {"wrong magic", wrongMagic},
        {"not xml", wrap("this is not xml at all")},
        {"truncated xml", wrap(fresh.substring(0, fresh.length() / 2))},
        {"raw xml without header", juce::MemoryBlock(fresh.toRawUTF8(), fresh.getNumBytesAsUTF8())},
    };
    // One processor takes all the blocks in turn, so the picture and values must survive each of
    // them.
    for (const auto& c : cases)
    {
        processor.setStateInformation(c.block.getData(), (int)c.block.getSize());
        EXPECT_EQ(parameterValues(processor), before) << c.what;
        EXPECT_EQ(processor.getImageFilePath(), picture.getFullPathName()) << c.what;
        EXPECT_TRUE(processor.picture().isValid()) << c.what;
    }
}

TEST(State, LengthFieldBeyondTheBlockParsesOnlyTheBytesPresent)
{
    QuelloraProcessor source;
    setParameter(source, "decayTime", 12.0f);
    const auto text = xmlTextOf(saveState(source));
    // The field claims 5000 bytes more than the text has, while the size passed to the restore
    // below is the real one.
    auto block = wrap(text, (juce::int32)text.getNumBytesAsUTF8() + 5000);

    QuelloraProcessor target;
    target.setStateInformation(block.getData(), (int)block.getSize());
    EXPECT_NEAR(target.getParameterValue(decayTime), 12.0f, 1e-4f);
}

TEST(State, RootNameIsNotCheckedAndParamsAreFoundById)
{
    QuelloraProcessor processor;
    const auto block = wrap("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <SOMETHING_ELSE>"
                            "<PARAM id=\"analysisMode\" value=\"3\"/><PARAM id=\"preDelay\" value=\"120\"/>"
                            "<PARAM id=\"unknownId\" value=\"7\"/></SOMETHING_ELSE>");
    processor.setStateInformation(block.getData(), (int)block.getSize());
    EXPECT_FLOAT_EQ(processor.getParameterValue(analysisMode), 3.0f);
    EXPECT_NEAR(processor.getParameterValue(preDelay), 120.0f, 1e-4f);
    // Indexing the parameter list with the enum relies on both having the same order; choice 3
    // reads as "Textural".
    EXPECT_EQ(processor.getParameters()[analysisMode]->getCurrentValueAsText(), "Textural");
}

TEST(State, RestoreWithMissingOrDirectoryPathKeepsThePicture)
{
    TempFolder temp;
    const auto picture = writePng(makeFlatPicture(8, 8, juce::Colours::grey), temp.file("grey.png"));
    QuelloraProcessor processor;
    // The first analysis must be over before the loop, otherwise the check that nothing is
    // analysing could fail for a reason unrelated to the restore.
    ASSERT_TRUE(loadPictureAndWait(processor, picture));

    // A directory, a missing file, a relative path and no path at all; for the empty string the
    // property is not even written.
    for (const auto& path : {temp.folder().getFullPathName(), temp.file("gone.png").getFullPathName(),
                             juce::String("relative/picture.png"), juce::String()})
    {
        QuelloraProcessor other;
        setParameter(other, "wetDryMix", 77.0f);
        auto state = other.parameterTree().copyState();
        if (path.isNotEmpty())
            state.setProperty("imageFilePath", path, nullptr);
        juce::MemoryBlock block;
        other.copyXmlToBinary(*state.createXml(), block);

        processor.setStateInformation(block.getData(), (int)block.getSize());
        EXPECT_NEAR(processor.getParameterValue(wetDryMix), 77.0f, 1e-4f) << path;
        EXPECT_EQ(processor.getImageFilePath(), picture.getFullPathName()) << path;
        EXPECT_TRUE(processor.picture().isValid());
        EXPECT_FALSE(processor.activity().analysing);
        // Moves the mix away from 77 again, so the next pass cannot succeed on the value the
        // previous restore left behind.
        setParameter(processor, "wetDryMix", 40.0f);
    }
}

TEST(State, SavedStateRestoresInANewInstanceAndAnalysesThePictureAgainInTheSavedMode)
{
    TempFolder temp;
    const auto picture = writePng(makeFlatPicture(32, 24, juce::Colour(0xff7fb5b5)), temp.file("teal.png"));
    juce::MemoryBlock block;
    std::vector<float> saved;
    {
        QuelloraProcessor source;
        setEveryParameterOffDefault(source);
        // Comes after the general change, which also moves the mode, so that the saved mode is a
        // known 2.
        setParameter(source, "analysisMode", 2.0f);
        ASSERT_TRUE(loadPictureAndWait(source, picture));
        block = saveState(source);
        saved = parameterValues(source);
    }

    QuelloraProcessor target;
    // Not a mode number, so an analysis that never ran is told apart from one that ran in mode 0.
    int analysedMode = -1;
    // Records the mode and then does the real analysis. It must be installed before the restore,
    // which is what starts the analysis, and the recorded value is read only after waiting for it
    // to finish.
    target.setModeAnalysis(
        [&](int mode, const juce::Image& image, const ExitCheck& exit)
        {
            analysedMode = mode;
            return analyseMode(mode, image, exit);
        });
    target.setStateInformation(block.getData(), (int)block.getSize());
    EXPECT_EQ(parameterValues(target), saved);
    EXPECT_EQ(target.getImageFilePath(), picture.getFullPathName());
    ASSERT_TRUE(waitForAnalysis(target));
    EXPECT_EQ(analysedMode, 2);
    EXPECT_EQ(target.picture().getWidth(), 32);

    // And the state written by the new instance is the same block, byte for byte.
    EXPECT_EQ(saveState(target), block);
}

TEST(State, RestoreFromAnotherThreadLoadsThePictureOnTheMessageThread)
{
    TempFolder temp;
    const auto picture = writePng(makeFlatPicture(8, 8, juce::Colours::grey), temp.file("grey.png"));
    QuelloraProcessor source;
    source.loadImageFile(picture);
    const auto block = saveState(source);

    QuelloraProcessor target;
    // Joining at once means the restore call has returned before any check, and it must do so
    // without the message thread's help, since that thread is blocked in the join.
    std::thread hostThread([&] { target.setStateInformation(block.getData(), (int)block.getSize()); });
    hostThread.join();
    // Nothing the editor reads has changed yet: the load waits for the message thread.
    EXPECT_FALSE(target.picture().isValid());
    ASSERT_TRUE(waitForAnalysis(target));
    EXPECT_TRUE(target.picture().isValid());
    EXPECT_EQ(target.getImageFilePath(), picture.getFullPathName());
}
