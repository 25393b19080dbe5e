// Arbitrary bytes as a saved state: the host may hand any block to setStateInformation.
#include "FuzzSupport.h"
#include "plugin/PluginProcessor.h"
#include "plugin/StateCodec.h"

using namespace quellora;

namespace
{

juce::MemoryBlock wrap(const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(xml, block);
    return block;
}

// States a host could hand over: fresh, at the ends of the ranges, naming a picture, with
// another root name, and damaged headers.
void writeStateSeeds(const juce::File& folder)
{
    QuelloraProcessor processor;
    auto save = [&](const juce::String& name)
    {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        fuzz::writeSeed(folder, name, block.getData(), block.getSize());
    };
    save("fresh.state");

    for (const bool top : {false, true})
    {
        for (const auto& p : parameterTable)
        {
            auto* parameter = processor.parameterTree().getParameter(p.id);
            parameter->setValueNotifyingHost(top ? 1.0f : 0.0f);
        }
        save(top ? "maxima.state" : "minima.state");
    }

    // A picture beside the seeds, named by absolute path as a host's project would.
    const auto picture = folder.getSiblingFile(folder.getFileName() + "-picture.png");
    {
        juce::Image image(juce::Image::RGB, 24, 16, true);
        image.setPixelAt(3, 4, juce::Colours::orange);
        picture.deleteFile();
        juce::FileOutputStream out(picture);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    auto state = processor.parameterTree().copyState();
    state.setProperty("imageFilePath", picture.getFullPathName(), nullptr);
    auto block = wrap(*state.createXml());
    fuzz::writeSeed(folder, "with-picture.state", block.getData(), block.getSize());

    auto renamed = state.createXml();
    renamed->setTagName("OTHER_ROOT");
    renamed->setAttribute("imageFilePath", folder.getFullPathName()); // a directory
    block = wrap(*renamed);
    fuzz::writeSeed(folder, "other-root.state", block.getData(), block.getSize());

    // Header only, and a length that claims more text than follows.
    fuzz::writeSeed(folder, "header-only.state", block.getData(), 8);
    auto* bytes = static_cast<unsigned char*>(block.getData());
    bytes[7] = 0x7f;
    fuzz::writeSeed(folder, "long-claim.state", block.getData(), block.getSize() / 2);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::bringUpJuce();
    fuzz::writeSeedsIfAsked(writeStateSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One instance for the whole run, as a host restores many states into one plug-in.
    static QuelloraProcessor processor;
    const auto pathBefore = processor.getImageFilePath();

    processor.setStateInformation(data, (int)size);

    // Whatever was restored, every parameter holds a value inside its range.
    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const float v = processor.getParameterValue((ParameterIndex)i);
        if (!(v >= parameterTable[i].minimum && v <= parameterTable[i].maximum))
            fuzz::fault();
    }

    // The state the plug-in writes back must read back, through its own reader and through
    // JUCE's, as the same tree.
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    juce::String whyNot;
    const auto reread = readStateBlock(saved.getData(), saved.getSize(), whyNot);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int)saved.getSize());
    if (!reread.isValid() || xml == nullptr || !reread.isEquivalentTo(juce::ValueTree::fromXml(*xml)))
        fuzz::fault();

    // A state that named a picture started an analysis: let its result land.
    if (processor.getImageFilePath() != pathBefore)
    {
        processor.stopAnalysis();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    return 0;
}
