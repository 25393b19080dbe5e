/*
 * Reads a plug-in factory as a host would, writing what it finds as text and checking it against
 * the published identity. The constructor covers the factory and its classes and settles which
 * class ID is the audio effect. describeInstance later appends the buses and parameters of a live
 * instance to the same text, so the text is complete only after that call. Values are written
 * before they are compared, so a failed check still leaves the actual value in the report.
 */
#include "FactoryReport.h"

#include <cstdio>

namespace quellora::probe
{

using namespace Steinberg;

namespace
{

// Puts the first character in the highest byte whatever the machine's byte order: "Qlrt" gives
// 0x516C7274. The casts to unsigned char keep characters above 0x7F from being sign-extended over
// the other bytes. The array length of 5 admits four characters and the terminating zero, so a
// literal of another length does not compile.
constexpr uint32 fourCharCode(const char (&code)[5])
{
    return ((uint32)(unsigned char)code[0] << 24) | ((uint32)(unsigned char)code[1] << 16) |
           ((uint32)(unsigned char)code[2] << 8) | (uint32)(unsigned char)code[3];
}

// The framework's VST3 client derives its class IDs from the two four-character codes.
const FUID expectedComponent(0xABCDEF01, 0x9182FAEB, fourCharCode("Qlrt"), fourCharCode("Qlra"));
// Differs from the component's ID in the second word only.
const FUID expectedController(0xABCDEF01, 0x1234ABCD, fourCharCode("Qlrt"), fourCharCode("Qlra"));

// Formats the ID by its numeric words and not its raw bytes, whose order depends on the platform.
// Four groups of eight digits, three spaces and the terminator take 36 of the 40 characters.
std::string words(const FUID& id)
{
    char buffer[40];
    std::snprintf(buffer, sizeof(buffer), "%08X %08X %08X %08X", id.getLong1(), id.getLong2(), id.getLong3(),
                  id.getLong4());
    return buffer;
}

// Signed fields are cast to uint32 by the callers, so a negative value would appear as its 32-bit
// pattern. The longest result, 0x and eight digits, fits with its terminator in 11 characters.
std::string hex(uint32 value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "0x%X", value);
    return buffer;
}

} // namespace

// Leaves effectClass empty unless exactly one audio effect class is found, so callers must test it
// before use.
FactoryReport::FactoryReport(IPluginFactory& factory, CheckList& checks)
{
    PFactoryInfo info{};
    checks.expect(factory.getFactoryInfo(&info) == kResultOk, "factory information");
    line(std::string("factory vendor: ") + info.vendor);
    line(std::string("factory url: ") + info.url);
    line(std::string("factory email: ") + info.email);
    line("factory flags: " + hex((uint32)info.flags));
    checks.expect(std::string(info.vendor) == "Ambercove", "factory vendor is Ambercove");
    checks.expect(std::string(info.email).empty(), "factory has no e-mail address");
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test
    // that accepts both http and https.
    checks.expect(std::string(info.url).rfind("http", 0) == 0, "factory publishes a web address");
    checks.expect((info.flags & PFactoryInfo::kUnicode) != 0, "factory strings are Unicode");

    // The extended class information, such as sub-categories, version and SDK string, needs this
    // newer interface. Without it the report ends after the factory lines and effectClass stays
    // empty.
    IPluginFactory2* factory2 = nullptr;
    if (!checks.expect(factory.queryInterface(IPluginFactory2::iid, (void**)&factory2) == kResultOk &&
                           factory2 != nullptr,
                       "factory is an IPluginFactory2"))
        return;

    const auto count = factory.countClasses();
    line("classes: " + std::to_string(count));
    int effects = 0, controllers = 0;
    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo2 c{};
        // A class that cannot be read is recorded as a failure and left out of the counts below,
        // while the remaining classes are still examined.
        if (!checks.expect(factory2->getClassInfo2(i, &c) == kResultOk,
                           "class information of class " + std::to_string(i)))
            continue;
        const auto id = FUID::fromTUID(c.cid);
        // Held as a string so that the comparisons with the SDK's category constants below compare
        // characters, not pointers.
        const std::string category = c.category;
        line("class " + std::to_string(i) + ": " + words(id));
        line("  category: " + category);
        line(std::string("  name: ") + c.name);
        line("  cardinality: " + hex((uint32)c.cardinality));
        line("  flags: " + hex(c.classFlags));
        line(std::string("  sub-categories: ") + c.subCategories);
        line(std::string("  vendor: ") + c.vendor);
        line(std::string("  version: ") + c.version);
        line(std::string("  sdk: ") + c.sdkVersion);

        if (category == kVstAudioEffectClass)
        {
            ++effects;
            // Each effect class overwrites the one before; the count after the loop decides
            // whether the value is kept.
            effectClass = id;
            checks.expect(id == expectedComponent, "audio effect class ID " + words(id));
            checks.expect(std::string(c.name) == "Quellora", "class name Quellora");
            checks.expect(std::string(c.vendor) == "Ambercove", "class vendor Ambercove");
            checks.expect(std::string(c.version) == "1.0.0", "class version 1.0.0");
            checks.expect(std::string(c.subCategories) == "Fx", "sub-category Fx");
            checks.expect(std::string(c.sdkVersion) == "VST 3.8.0", "SDK version string VST 3.8.0");
            checks.expect(c.classFlags == 0, "class flags 0");
            checks.expect(c.cardinality == PClassInfo::kManyInstances, "any number of instances");
        }
        else if (category == kVstComponentControllerClass)
        {
            // Classes of any other category appear in the text but are neither counted nor checked
            // further.
            ++controllers;
            checks.expect(id == expectedController, "edit controller class ID " + words(id));
        }
    }
    // Gives back the reference that queryInterface added.
    factory2->release();
    checks.expect(effects == 1, "exactly one audio effect class");
    checks.expect(controllers == 1, "exactly one edit controller class");
    // With two effect classes the loop would have left the second one's ID here, an arbitrary
    // choice, so it is dropped.
    if (effects != 1)
        effectClass.reset();
}

void FactoryReport::describeInstance(PluginInstance& instance, CheckList& checks)
{
    auto& component = instance.getComponent();
    // Input and output go through the same checks; only the expected bus name differs.
    for (auto direction : {Vst::kInput, Vst::kOutput})
    {
        const auto name = direction == Vst::kInput ? std::string("input") : std::string("output");
        const auto buses = component.getBusCount(Vst::kAudio, direction);
        checks.expect(buses == 1, "one audio " + name + " bus");
        Vst::BusInfo bus{};
        // The count check above has already recorded a missing bus, so there is nothing to
        // describe and the loop moves to the other direction.
        if (buses < 1 || component.getBusInfo(Vst::kAudio, direction, 0, bus) != kResultOk)
            continue;
        const auto busName = toUtf8(bus.name);
        line(name + " bus: " + busName + ", " + std::to_string(bus.channelCount) + " channels, flags " +
             hex(bus.flags));
        checks.expect(busName == (direction == Vst::kInput ? "Input" : "Output") && bus.channelCount == 2,
                      name + " bus " + busName + " is stereo");
    }
    checks.expect(component.getBusCount(Vst::kEvent, Vst::kInput) == 0, "no MIDI input");

    auto& controller = instance.getController();
    const auto parameters = controller.getParameterCount();
    line("parameters: " + std::to_string(parameters));
    for (int32 i = 0; i < parameters; ++i)
    {
        Vst::ParameterInfo p{};
        if (controller.getParameterInfo(i, p) != kResultOk)
            continue;
        char normalised[32];
        // Six fixed decimals keep the text comparable between runs and platforms: a default of 0.5
        // is written as 0.500000.
        std::snprintf(normalised, sizeof(normalised), "%.6f", p.defaultNormalizedValue);
        line("  " + hex(p.id) + " " + toUtf8(p.title) + " [" + toUtf8(p.units) + "] steps " +
             std::to_string(p.stepCount) + " default " + normalised + " flags " + hex((uint32)p.flags));
    }
    // Seventeen of our own; the framework adds its bypass parameter.
    checks.expect(instance.getParameterIds().count("Decay Time") == 1 &&
                      instance.getParameterIds().count("Mod Rate") == 1,
                  "parameters Decay Time and Mod Rate are published");
    // A lower bound, so that parameters added by the framework do not fail it: 17 and 18 pass, 16
    // does not.
    checks.expect(parameters >= 17, "at least seventeen parameters (" + std::to_string(parameters) + ")");
}

} // namespace quellora::probe
