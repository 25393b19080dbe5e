// What a host sees of the built VST3 bundle: loaded through JUCE's VST3 hosting, and its
// factory read through the VST3 interfaces themselves.
#include "plugin/Parameters.h"
#include "support/HostileStates.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/funknown.h>

using namespace quellora;

namespace
{

juce::File bundle()
{
    return juce::File(QUELLORA_VST3_BUNDLE);
}

// Returns null unless the scan finds exactly one plug-in, and also when creating it fails; the
// error text is dropped, so callers must check the pointer first. The description is filled in
// only once the scan has succeeded.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin(juce::PluginDescription* descriptionOut = nullptr)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle().getFullPathName());
    if (found.size() != 1)
        return nullptr;
    if (descriptionOut != nullptr)
        *descriptionOut = *found[0];
    juce::String error;
    return format.createInstanceFromDescription(*found[0], 44100.0, 512, error);
}

// The VST3 parameter number JUCE's client derives from a string ID (a 31-bit hash).
juce::String vst3ParameterNumber(const char* id)
{
    // Clearing the top bit keeps the number from being negative: a hash of -1 becomes 2147483647.
    // Widening to 64 bits then gives plain decimal digits.
    return juce::String((juce::int64)(juce::String(id).hashCode() & 0x7fffffff));
}

// A component state as a host's project carries it: the host's own wrapping around the bytes
// the plug-in is handed.
juce::MemoryBlock asHostProjectState(const juce::MemoryBlock& componentState)
{
    // The plug-in's bytes go in as Base64 text under IComponent, and the whole XML gets a binary
    // header of its own. A plug-in state therefore ends up wrapped twice, and the host's layer has
    // to be well formed for the inner bytes to reach the plug-in.
    juce::XmlElement state("VST3PluginState");
    state.createNewChildElement("IComponent")->addTextElement(componentState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(state, block);
    return block;
}

} // namespace

TEST(Vst3Host, ScanShowsTheIdentity)
{
    ASSERT_TRUE(bundle().isDirectory()) << bundle().getFullPathName();
    juce::PluginDescription description;
    auto plugin = loadPlugin(&description);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(description.name, "Quellora");
    EXPECT_EQ(description.manufacturerName, "Ambercove");
    EXPECT_EQ(description.version, "1.0.0");
    EXPECT_EQ(description.category, "Fx");
    EXPECT_EQ(description.pluginFormatName, "VST3");
    EXPECT_FALSE(description.isInstrument);
    EXPECT_EQ(description.numInputChannels, 2);
    EXPECT_EQ(description.numOutputChannels, 2);
    EXPECT_EQ(plugin->getName(), "Quellora");
    EXPECT_DOUBLE_EQ(plugin->getTailLengthSeconds(), 20.0);
    EXPECT_FALSE(plugin->acceptsMidi());
    EXPECT_EQ(plugin->getLatencySamples(), 0);
    EXPECT_TRUE(plugin->hasEditor());
}

TEST(Vst3Host, FactoryAndClassInformation)
{
    // Declared before the factory pointers so that the library stays loaded until after both have
    // been released at the end of the test.
    juce::DynamicLibrary library;
    const auto binary =
        bundle().getChildFile("Contents").getChildFile("x86_64-linux").getChildFile("Quellora.so");
    ASSERT_TRUE(library.open(binary.getFullPathName())) << binary.getFullPathName();
    using GetFactory = Steinberg::IPluginFactory* (*)();
    auto getFactory = (GetFactory)library.getFunction("GetPluginFactory");
    ASSERT_NE(getFactory, nullptr);
    auto* factory = getFactory();
    ASSERT_NE(factory, nullptr);

    Steinberg::PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), Steinberg::kResultOk);
    EXPECT_STREQ(info.vendor, "Ambercove");
    EXPECT_TRUE(juce::String(info.url).startsWith("http"));
    EXPECT_STREQ(info.email, "");
    EXPECT_EQ(info.flags, Steinberg::PFactoryInfo::kUnicode);

    // A successful query hands over a reference of its own, so this pointer and the first factory
    // pointer are each released once below.
    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ(factory->queryInterface(Steinberg::IPluginFactory2::iid, (void**)&factory2),
              Steinberg::kResultOk);
    ASSERT_EQ(factory2->countClasses(), 2);

    struct Expected
    {
        const char* category;
        const char* classId; // derived from the manufacturer code Qlrt and the plug-in code Qlra
    };
    // The component comes first and the controller second, and the loop relies on that order. The
    // last sixteen digits are the two codes in ASCII, 516C7274 for Qlrt and 516C7261 for Qlra; the
    // first sixteen tell the classes apart.
    const Expected expected[] = {{"Audio Module Class", "ABCDEF019182FAEB516C7274516C7261"},
                                 {"Component Controller Class", "ABCDEF011234ABCD516C7274516C7261"}};
    for (int i = 0; i < 2; ++i)
    {
        Steinberg::PClassInfo2 c{};
        ASSERT_EQ(factory2->getClassInfo2(i, &c), Steinberg::kResultOk);
        EXPECT_STREQ(c.category, expected[i].category);
        EXPECT_STREQ(c.name, "Quellora");
        EXPECT_STREQ(c.vendor, "Ambercove");
        EXPECT_STREQ(c.version, "1.0.0");
        EXPECT_STREQ(c.sdkVersion, "VST 3.8.0");
        EXPECT_STREQ(c.subCategories, "Fx");
        EXPECT_EQ(c.classFlags, 0u);
        EXPECT_EQ(c.cardinality, (Steinberg::int32)Steinberg::PClassInfo::kManyInstances);
        // Room for the 32 hexadecimal digits of a class ID and the terminating zero.
        char id[33] = {};
        Steinberg::FUID::fromTUID(c.cid).toString(id);
        EXPECT_STREQ(id, expected[i].classId);
    }
    factory2->release();
    factory->release();
}

TEST(Vst3Host, ParametersByIdWithTheirDefaults)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    const auto& params = plugin->getParameters();
    // JUCE's VST3 client adds its own bypass parameter after ours.
    ASSERT_EQ(params.size(), (int)parameterTable.size() + 1);
    EXPECT_EQ(params.getLast()->getName(100), "Bypass");
    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& spec = parameterTable[i];
        // The cast gives access to the parameter's ID. Position i must match the table's entry i,
        // since the other tests index the hosted parameters with the enum.
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*>(params[(int)i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), vst3ParameterNumber(spec.id)) << spec.id;
        EXPECT_EQ(p->getName(100), spec.name);
        EXPECT_EQ(p->getLabel(), spec.label);
        // The expected position is the default's share of the range raised to the skew. With a
        // skew of 1, a default of 40 on a range of 0 to 100 sits at 0.4.
        const auto range = spec.maximum - spec.minimum;
        // The host sees normalised defaults; the skewed ones sit where the skew puts them.
        const auto expectedNormalised = std::pow((spec.defaultValue - spec.minimum) / range, spec.skew);
        EXPECT_NEAR(p->getDefaultValue(), expectedNormalised, 1e-5f) << spec.id;
        // A newly created instance must also stand at its defaults, not merely report them.
        EXPECT_NEAR(p->getValue(), expectedNormalised, 1e-5f) << spec.id;
    }
    EXPECT_EQ(params[analysisMode]->getCurrentValueAsText(), "Chromatic");
    // The number of steps equals the number of modes here, with the modes numbered 0 to 3.
    EXPECT_EQ(params[analysisMode]->getNumSteps(), 4);
}

TEST(Vst3Host, LayoutsAsTheHostNegotiatesThem)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set input, output;
        bool accepted;
    };
    // Only a stereo output is accepted, with either a stereo input or a disabled one. Mono is
    // refused even when both sides match, and so is 5.1.
    for (const auto& c :
         {Case{Set::stereo(), Set::stereo(), true}, Case{Set::disabled(), Set::stereo(), true},
          Case{Set::mono(), Set::stereo(), false}, Case{Set::mono(), Set::mono(), false},
          Case{Set::create5point1(), Set::create5point1(), false}})
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        EXPECT_EQ(plugin->checkBusesLayoutSupported(layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST(Vst3Host, StateRoundTripThroughTheHost)
{
    auto first = loadPlugin();
    ASSERT_NE(first, nullptr);
    auto& params = first->getParameters();
    // A host sets normalised values, so 0.8 is a position on the skewed range and not a time in
    // seconds; 1.0 on the mode below picks the last choice, "Textural".
    params[decayTime]->setValueNotifyingHost(0.8f);
    params[analysisMode]->setValueNotifyingHost(1.0f);
    params[shimmerHarmonicLock]->setValueNotifyingHost(1.0f);
    params[wetDryMix]->setValueNotifyingHost(0.25f);
    juce::MemoryBlock state;
    first->getStateInformation(state);

    auto second = loadPlugin();
    ASSERT_NE(second, nullptr);
    second->setStateInformation(state.getData(), (int)state.getSize());
    // The count comes from the host's list, so the bypass parameter that the host side adds is
    // compared too.
    for (int i = 0; i < params.size(); ++i)
        EXPECT_NEAR(second->getParameters()[i]->getValue(), params[i]->getValue(), 1e-6f) << i;
    EXPECT_EQ(second->getParameters()[analysisMode]->getCurrentValueAsText(), "Textural");

    juce::MemoryBlock again;
    second->getStateInformation(again);
    // Saving straight after the restore must give the same bytes, which also covers anything in
    // the state that the parameter values do not show.
    EXPECT_EQ(again, state);

    // Audio passes through the hosted instance with the same layout.
    second->prepareToPlay(44100.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    buffer.clear();
    // A single click in the left channel gives the processing something other than silence. The
    // check below asks only that neither channel holds a NaN or an infinity, not what the output
    // sounds like.
    buffer.setSample(0, 0, 0.5f);
    juce::MidiBuffer midi;
    second->processBlock(buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE(std::isfinite(buffer.getSample(ch, i)));
    second->releaseResources();
}

// Project states that crashed the host (corrupted memory, ran out of stack) or took it
// minutes and gigabytes: the hosted plug-in refuses each and keeps its settings.
TEST(Vst3Host, HostileProjectStatesLeaveThePluginAsItWas)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    auto* mix = plugin->getParameters()[wetDryMix];
    // Neither the default of 0.4 nor the 0.05 set at the end, so a reset to defaults or a state
    // wrongly applied would both show.
    mix->setValueNotifyingHost(0.61f);
    for (const auto& state : quellora::testing::hostileStates())
    {
        SCOPED_TRACE(state.what);
        // The outer wrapping is valid each time, so it is the plug-in's own restore that meets the
        // bad bytes.
        const auto project = asHostProjectState(state.block);
        plugin->setStateInformation(project.getData(), (int)project.getSize());
        EXPECT_NEAR(mix->getValue(), 0.61f, 1e-6f);
    }

    // A good state in the same wrapping must still work afterwards: a mix of 5 arrives as 0.05.
    // Without this, the loop above would also pass if the wrapping never reached the plug-in at
    // all.
    const auto good = asHostProjectState(
        quellora::testing::wrapStateText(quellora::testing::stateTextSettingWetDryMixTo5()));
    plugin->setStateInformation(good.getData(), (int)good.getSize());
    EXPECT_NEAR(mix->getValue(), 0.05f, 1e-6f);
}
