// Presets and the editor's undo history on the real processor: the factory bank, user preset
// files, the saved name, and how the host hears a preset load.
#include "plugin/FactoryPresets.h"
#include "plugin/PresetStore.h"
#include "plugin/StateCodec.h"
#include "support/HostileStates.h"
#include "support/MessagePump.h"
#include "support/ProcessorHelpers.h"
#include "support/TempFolder.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <set>

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif

using namespace quellora;
using namespace quellora::testing;

namespace
{

// Goes from enum to id to parameter, and dereferences the result, so the index must be a real
// table row.
juce::RangedAudioParameter& parameterOf(QuelloraProcessor& processor, ParameterIndex index)
{
    return *processor.parameterTree().getParameter(parameterTable[(size_t)index].id);
}

// Plain values in enum order, so two processors can be compared with one vector comparison. The
// qualified quellora::valuesOf used further down is another function, which yields a factory
// preset's pairs of index and value.
std::vector<float> valuesOf(const QuelloraProcessor& processor)
{
    std::vector<float> values;
    for (size_t i = 0; i < numParameters; ++i)
        values.push_back(processor.getParameterValue((ParameterIndex)i));
    return values;
}

// What the host hears from the processor: per parameter, value changes and gesture edges.
struct HostRecorder : juce::AudioProcessorListener
{
    // Listens from construction to destruction. It must be declared after the processor, so that
    // it is destroyed first and can still remove itself.
    explicit HostRecorder(QuelloraProcessor& p) : processor(p) { processor.addListener(this); }
    ~HostRecorder() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        // The count per index includes changes inside and outside gestures; the check below picks
        // out those that arrive while no gesture is open for that index.
        ++changes[index];
        if (open.count(index) == 0)
            ++changesOutsideGestures;
    }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        ++begins[index];
        // The index must be in the set before the value change arrives, or that change counts as
        // outside its gesture.
        open.insert(index);
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        ++ends[index];
        open.erase(index);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    QuelloraProcessor& processor;
    std::map<int, int> changes, begins, ends;
    // Indices whose gesture has begun but not ended. Being a set, it does not show a second begin
    // for the same index; the begins counter does.
    std::set<int> open;
    int changesOutsideGestures = 0;
};

} // namespace

TEST(FactoryPresets, AreNamedUniquelyAndHoldValuesEachParameterTakes)
{
    EXPECT_GE(factoryPresets.size(), 12u);
    juce::StringArray names;
    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE(preset.name);
        // The comparison ignores case, because the lookup below does too: two names differing only
        // in case could not both be found.
        EXPECT_FALSE(names.contains(preset.name, true));
        names.add(preset.name);
        // The name was just appended, so its position in the list equals the preset's index in the
        // bank.
        EXPECT_EQ(findFactoryPreset(juce::String(preset.name).toUpperCase()), names.size() - 1);

        std::set<int> indices;
        for (const auto& [index, value] : quellora::valuesOf(preset))
        {
            const auto& spec = parameterTable[(size_t)index];
            SCOPED_TRACE(spec.id);
            // insert reports false for an index already there, which catches a preset that lists a
            // parameter twice.
            EXPECT_TRUE(indices.insert(index).second);
            // These two belong to the picture, and loading a preset must leave them alone, so no
            // preset may carry them.
            EXPECT_NE(index, imageInfluence);
            EXPECT_NE(index, analysisMode);
            EXPECT_GE(value, spec.minimum);
            EXPECT_LE(value, spec.maximum);
            // On the parameter's grid, so that the table says exactly what loads.
            if (spec.interval > 0.0f)
            {
                // remainder measures to the nearest step, on either side. With a minimum of 0.5
                // and steps of 0.01, a value of 1.25 is 75 steps up and leaves about 0; fmod could
                // leave nearly a whole step after rounding.
                EXPECT_NEAR(std::remainder(value - spec.minimum, spec.interval), 0.0f, 1e-4f);
            }
        }
    }
    EXPECT_EQ(findFactoryPreset("no such preset"), -1);
}

TEST(FactoryPresets, LoadTheirExactValuesAndLeaveThePicturesPullAlone)
{
    QuelloraProcessor processor;
    // Both start at 0, so they are moved away first; a preset that reset them would otherwise go
    // unnoticed.
    setParameter(processor, imageInfluence, 70.0f);
    setParameter(processor, analysisMode, 2.0f);
    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE(preset.name);
        processor.loadFactoryPreset(preset);
        EXPECT_EQ(processor.getPresetName(), preset.name);
        // The tolerance grows with the value but never drops below 2e-5: a value of 40 may be off
        // by 8e-4, one of 0.5 by 2e-5.
        for (const auto& [index, value] : quellora::valuesOf(preset))
        {
            // Exact but for the float rounding of a skewed range's normalised form.
            EXPECT_NEAR(processor.getParameterValue(index), value, 2e-5f * std::max(1.0f, std::abs(value)))
                << parameterTable[(size_t)index].id;
        }
        EXPECT_NEAR(processor.getParameterValue(imageInfluence), 70.0f, 1e-4f);
        EXPECT_EQ(processor.getParameterValue(analysisMode), 2.0f);
    }
}

TEST(FactoryPresets, ReachTheHostAsOneGesturePerParameter)
{
    QuelloraProcessor processor;
    const HostRecorder host(processor);
    // The name must be in the bank: a result of -1 cast to size_t would be a huge index.
    processor.loadFactoryPreset(factoryPresets[(size_t)findFactoryPreset("Shimmer Pad")]);
    for (const auto& [index, value] :
         quellora::valuesOf(factoryPresets[(size_t)findFactoryPreset("Shimmer Pad")]))
    {
        SCOPED_TRACE(parameterTable[(size_t)index].id);
        // The recorder is const and map::at throws for a missing key, so count is asked first and
        // a parameter never touched reads as 0 and fails the check.
        EXPECT_EQ(host.begins.count(index) ? host.begins.at(index) : 0, 1);
        EXPECT_EQ(host.ends.count(index) ? host.ends.at(index) : 0, 1);
    }
    EXPECT_EQ(host.changesOutsideGestures, 0);
    // An index left here would be a gesture the host still believes is being held.
    EXPECT_TRUE(host.open.empty());
    EXPECT_EQ(host.begins.count(imageInfluence), 0u);

    // An undo reaches the host the same way.
    HostRecorder undoHost(processor);
    ASSERT_TRUE(processor.editHistory().undo());
    EXPECT_GT(undoHost.begins.size(), 0u);
    // Comparing the maps checks both the set of parameters and the number of gestures for each.
    // This recorder started after the load, so it holds the undo alone.
    EXPECT_EQ(undoHost.begins, undoHost.ends);
    EXPECT_EQ(undoHost.changesOutsideGestures, 0);
}

TEST(PresetName, IsSavedInTheStateAndRestoredWithIt)
{
    // Decodes the saved block with JUCE's own function, so the test sees the attributes as they
    // are stored, without going through the processor's restore.
    const auto savedRoot = [](QuelloraProcessor& processor)
    {
        const auto block = saveState(processor);
        return juce::AudioProcessor::getXmlFromBinary(block.getData(), (int)block.getSize());
    };
    QuelloraProcessor processor;
    EXPECT_EQ(processor.getPresetName(), "");
    // With no name the attribute is left out altogether, not written empty.
    EXPECT_FALSE(savedRoot(processor)->hasAttribute("presetName"));

    processor.loadFactoryPreset(factoryPresets[0]);
    EXPECT_EQ(savedRoot(processor)->getStringAttribute("presetName"), factoryPresets[0].name);

    // Kept for two restores: the first brings the name in, the second puts it back after it was
    // cleared, so that a nameless state then has something to clear.
    const auto block = saveState(processor);
    QuelloraProcessor restored;
    restored.setStateInformation(block.getData(), (int)block.getSize());
    EXPECT_EQ(restored.getPresetName(), factoryPresets[0].name);
    // Exact equality: a save and restore may not shift any value, even by rounding.
    EXPECT_EQ(valuesOf(restored), valuesOf(processor));

    // The name a restored block brought is written only while it is the current one.
    restored.setPresetName({});
    EXPECT_FALSE(savedRoot(restored)->hasAttribute("presetName"));

    // A restored state without a name clears it.
    restored.setStateInformation(block.getData(), (int)block.getSize());
    QuelloraProcessor unnamed;
    const auto plain = saveState(unnamed);
    restored.setStateInformation(plain.getData(), (int)plain.getSize());
    EXPECT_EQ(restored.getPresetName(), "");

    // A name from a hostile state shows on one line and no longer than the editor shows.
    restored.setPresetName(juce::String::repeatedString("x", 5000));
    EXPECT_EQ(restored.getPresetName().length(), QuelloraProcessor::maxPresetNameLength);
    // Control characters are dropped, not turned into spaces, so "Two" and "lines" run together
    // while the ordinary spaces stay.
    restored.setPresetName("Two\nlines\tand\x7f a bell\a");
    EXPECT_EQ(restored.getPresetName(), "Twolinesand a bell");
}

// A block saved by the release before presets: non-default values, a picture path that no
// longer exists, no preset name.
TEST(PresetName, AStateSavedBeforePresetsStillLoads)
{
    juce::MemoryBlock block;
    const juce::File fixture(juce::String(QUELLORA_SOURCE_DIR) +
                             "/tests/plugin/fixtures/state-before-presets.bin");
    ASSERT_TRUE(fixture.loadFileAsData(block));

    QuelloraProcessor processor;
    // Gives the processor a name, other values and an undo step first. Without them, the empty
    // name and empty history checked below would hold even if the restore did nothing.
    processor.loadFactoryPreset(factoryPresets[3]);
    processor.setStateInformation(block.getData(), (int)block.getSize());
    EXPECT_EQ(processor.getPresetName(), "");
    EXPECT_NEAR(processor.getParameterValue(decayTime), 7.5f, 1e-4f);
    EXPECT_NEAR(processor.getParameterValue(wetDryMix), 33.0f, 1e-4f);
    EXPECT_NEAR(processor.getParameterValue(shimmerPitch), -5.0f, 1e-4f);
    EXPECT_EQ(processor.getParameterValue(analysisMode), 3.0f);
    EXPECT_EQ(processor.getParameterValue(shimmerHarmonicLock), 1.0f);
    // The restore starts a new history.
    EXPECT_FALSE(processor.editHistory().canUndo());
}

// A host may restore from a thread of its own; the history, the message thread's, starts anew
// there.
TEST(PresetName, ARestoreFromAnotherThreadStartsANewHistoryOnTheMessageThread)
{
    QuelloraProcessor processor;
    processor.loadFactoryPreset(factoryPresets[2]);
    const auto block = saveState(processor);
    // A different preset is loaded after saving, so the name found later can only come from the
    // restored block.
    processor.loadFactoryPreset(factoryPresets[5]);
    ASSERT_TRUE(processor.editHistory().canUndo());

    std::thread host([&] { processor.setStateInformation(block.getData(), (int)block.getSize()); });
    // Joining first keeps the captured references valid and ends the other thread's work before
    // the name is read here.
    host.join();
    EXPECT_EQ(processor.getPresetName(), factoryPresets[2].name);
    // The name is expected at once, but the history may follow only when the message loop runs, so
    // messages are pumped until it is empty or the time is up.
    EXPECT_TRUE(pumpUntil([&] { return !processor.editHistory().canUndo(); }, 5000));
}

TEST(UserPresets, RoundTripThroughAFileWithThePicture)
{
    TempFolder temp;
    const auto picture = writePng(makeFlatPicture(16, 16, juce::Colours::orange), temp.file("sunset.png"));
    PresetStore store(temp.file("presets"));

    QuelloraProcessor source;
    // Sets every parameter 30 % up its range in plain units: 30 for the wet/dry mix, -24 + 0.3 *
    // 36 = -13.2 for the output gain.
    setAllParameters(source,
                     [](const ParameterSpec& p) { return p.minimum + 0.3f * (p.maximum - p.minimum); });
    // The picture has to be loaded before the state is saved, since its path is checked after the
    // round trip.
    ASSERT_TRUE(loadPictureAndWait(source, picture));
    source.setPresetName("Evening Hall");
    ASSERT_TRUE(store.write("Evening Hall", saveState(source)).wasOk());

    // The file holds exactly the bytes a host project would.
    juce::MemoryBlock written;
    ASSERT_TRUE(store.getFolder().getChildFile("Evening Hall.qpreset").loadFileAsData(written));
    // Saving again must give the same bytes, so this also requires that nothing variable, such as
    // a time, enters the state.
    EXPECT_EQ(written, saveState(source));

    const auto listing = store.list();
    ASSERT_EQ(listing.presets.size(), 1u);
    EXPECT_EQ(listing.presets[0].name, "Evening Hall");
    EXPECT_TRUE(listing.skipped.isEmpty());

    QuelloraProcessor target;
    juce::String whyNot;
    // A refused file comes back as an invalid state with the reason in whyNot, which the assertion
    // prints.
    const auto state = store.read(listing.presets[0].file, whyNot);
    ASSERT_TRUE(state.isValid()) << whyNot;
    target.loadPresetState(state, listing.presets[0].name);
    EXPECT_EQ(valuesOf(target), valuesOf(source));
    EXPECT_EQ(target.getPresetName(), "Evening Hall");
    // Parameters and name are checked straight after the load; the picture is analysed in the
    // background, so its path is checked only after waiting.
    ASSERT_TRUE(waitForAnalysis(target));
    EXPECT_EQ(target.getImageFilePath(), picture.getFullPathName());

    // One step: undo brings every value and the name back.
    const auto fresh = valuesOf(QuelloraProcessor());
    // A single undo must cover all values together, not one per parameter.
    ASSERT_TRUE(target.editHistory().undo());
    EXPECT_EQ(valuesOf(target), fresh);
    EXPECT_EQ(target.getPresetName(), "");
    ASSERT_TRUE(target.editHistory().redo());
    EXPECT_EQ(valuesOf(target), valuesOf(source));
}

TEST(UserPresets, NamesBecomeFileNamesEveryFileSystemTakes)
{
    struct Case
    {
        const char* typed;
        const char* kept;
    };
    // Separators and control characters vanish, outer spaces and leading dots go, and letters
    // beyond ASCII stay. "CON" and "nul" are device names on Windows, reserved even with an
    // extension, so nothing is kept of them. An empty result means there is no usable name.
    const Case cases[] = {
        {"  Big Room  ", "Big Room"},
        {"a/b\\c:d", "abcd"},
        {"..hidden", "hidden"},
        {"CON", ""},
        {"nul.txt", ""},
        {"\t\n", ""},
        {"Bell\a\x01Room", "BellRoom"},
        {"Gro\xc3\x9f", "Gro\xc3\x9f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetStore::cleanName(juce::String::fromUTF8(c.typed)), juce::String::fromUTF8(c.kept))
            << c.typed;
    EXPECT_EQ(PresetStore::cleanName(juce::String::repeatedString("a", 500)).length(),
              PresetStore::maxNameLength);

    TempFolder temp;
    PresetStore store(temp.folder());
    // Nothing is left of this name after cleaning, so the write has to fail instead of creating a
    // file with only an extension.
    EXPECT_TRUE(store.write("///", juce::MemoryBlock("x", 1)).failed());
}

// Anything may land in the preset folder; only real presets are listed, the rest is named.
TEST(UserPresets, ListingSkipsFilesThatHoldNoPreset)
{
    TempFolder temp;
    PresetStore store(temp.folder());
    QuelloraProcessor processor;
    const auto good = saveState(processor);
    ASSERT_TRUE(store.write("Good", good).wasOk());

    // Writes straight into the folder, past the store, so the files can have names and contents
    // the store would not produce.
    const auto put = [&](const char* name, const juce::MemoryBlock& bytes)
    { temp.file(name).replaceWithData(bytes.getData(), bytes.getSize()); };
    // One byte over the limit, and beginning with a good state, so that only its size can rule it
    // out.
    juce::MemoryBlock huge(PresetStore::maxFileBytes + 1, true);
    std::memcpy(huge.getData(), good.getData(), good.getSize());
    put("Oversized.qpreset", huge);
    ASSERT_TRUE(temp.file("Empty.qpreset").create().wasOk());
    // The length is given by hand: two control bytes and seven letters.
    put("Noise.qpreset", juce::MemoryBlock("\x01\x02garbage", 9));
    const std::string doctype =
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><S><PARAM id=\"wetDryMix\" value=\"5\"/></S>";
    put("Entities.qpreset", wrapStateText(doctype));
    // Not presets at all: another extension, a hidden file, the writer's temporary, a folder.
    put("notes.txt", good);
    // This file and its neighbours hold a good state, so only the name can keep them out. They are
    // passed over silently and do not appear among the skipped.
    put(".Hidden.qpreset", good);
    put(".Good.qpreset.a1b2c3.tmp", good);
    temp.file("Folder.qpreset").createDirectory();
#if !JUCE_WINDOWS
    // Opening a pipe for reading waits for a writer and /dev/zero never ends, so a listing that
    // tried to read either would hang. Both have the preset extension and must be reported as
    // skipped.
    ASSERT_EQ(::mkfifo(temp.path("Pipe.qpreset").toRawUTF8(), 0600), 0);
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(temp.file("Zeros.qpreset"), true));
#endif

    const auto listing = store.list();
    ASSERT_EQ(listing.presets.size(), 1u);
    EXPECT_EQ(listing.presets[0].name, "Good");
    // Kept in alphabetical order, because the joined strings below compare order as well as
    // content; the two names added next still sort last.
    juce::StringArray expected{"Empty.qpreset", "Entities.qpreset", "Noise.qpreset", "Oversized.qpreset"};
#if !JUCE_WINDOWS
    expected.addArray({"Pipe.qpreset", "Zeros.qpreset"});
#endif
    EXPECT_EQ(listing.skipped.joinIntoString(", "), expected.joinIntoString(", "));
    EXPECT_FALSE(listing.cutShort);
}

TEST(UserPresets, ListingIsBoundedAndSorted)
{
    TempFolder temp;
    PresetStore store(temp.folder());
    QuelloraProcessor processor;
    const auto state = saveState(processor);
    // Counts down, so the files are created in the reverse of the order expected, and five more
    // than the listing may hold.
    for (int i = PresetStore::maxListed + 5; --i >= 0;)
        ASSERT_TRUE(store.write("Room " + juce::String(i), state).wasOk());

    const auto listing = store.list();
    EXPECT_TRUE(listing.cutShort);
    ASSERT_EQ((int)listing.presets.size(), PresetStore::maxListed);
    // Natural order puts "Room 9" before "Room 10". Requiring strictly less also rules out a name
    // listed twice.
    for (size_t i = 1; i < listing.presets.size(); ++i)
        EXPECT_LT(listing.presets[i - 1].name.compareNatural(listing.presets[i].name), 0);
}

TEST(EditHistory, KeepsTheLatestStepsOnly)
{
    QuelloraProcessor processor;
    auto& wet = parameterOf(processor, wetDryMix);
    // Twenty more than the history holds, so the oldest twenty must fall out.
    const int steps = EditHistory::maxSteps + 20;
    for (int i = 1; i <= steps; ++i)
    {
        // The begin and end around the change make it one undo step of its own.
        wet.beginChangeGesture();
        wet.setValueNotifyingHost(wet.convertTo0to1((float)i * 0.5f));
        wet.endChangeGesture();
    }
    int undone = 0;
    while (processor.editHistory().undo())
        ++undone;
    EXPECT_EQ(undone, EditHistory::maxSteps);
    // The undo steps run out at the value set by change 20, which is 20 * 0.5 = 10; the way back
    // to the default is gone.
    EXPECT_NEAR(processor.getParameterValue(wetDryMix), (float)(steps - EditHistory::maxSteps) * 0.5f, 1e-4f);
}

TEST(EditHistory, HostAutomationNeverEntersIt)
{
    QuelloraProcessor processor;
    for (int i = 0; i < 50; ++i)
    {
        // Two writes per pass, 100 in all. If these entered the bounded history, automation would
        // push out the user's own steps.
        setParameter(processor, wetDryMix, (float)i);
        setParameter(processor, decayTime, 1.0f + (float)i * 0.1f);
    }
    EXPECT_FALSE(processor.editHistory().canUndo());
}
