// The window's size as a host sees it: the built VST3 bundle loaded through JUCE's VST3
// hosting, its editor opened with the user's settings in a home folder of the test's own.
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

namespace quellora::testing
{
namespace
{

// The user's home, and so the application-data folder the plug-in reads its settings from,
// moved into a folder of the test's own while it lives.
class ScopedHome
{
public:
    explicit ScopedHome(const juce::File& home)
        : previous(juce::SystemStats::getEnvironmentVariable("HOME", {}))
    {
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome() { ::setenv("HOME", previous.toRawUTF8(), 1); }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    juce::String previous;
};

std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, juce::File(QUELLORA_VST3_BUNDLE).getFullPathName());
    if (found.size() != 1)
        return nullptr;
    juce::String error;
    return format.createInstanceFromDescription(*found[0], 48000.0, 512, error);
}

TEST(Vst3WindowSize, TheHostsWindowFollowsTheUsersSizeTimesItsDisplayScale)
{
    TempFolder home;
    const ScopedHome scopedHome(home.folder());
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);

    struct Case
    {
        const char* stored; // nullptr: no settings file yet
        float hostScale;    // what the host asks the view for, on top of its display's own scale
        int width, height;  // the host's window
    };
    for (const auto& c :
         {Case{nullptr, 1.0f, 1100, 720}, Case{"150", 1.0f, 1650, 1080}, Case{"75", 2.0f, 1650, 1080},
          Case{"200", 1.5f, 3300, 2160}, Case{"not a size", 1.0f, 1100, 720}})
    {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "no settings");
        if (c.stored != nullptr)
        {
            const auto settings = home.folder().getChildFile(".config/Quellora/Quellora.settings");
            ASSERT_TRUE(settings.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE(
                settings.replaceWithText(juce::String("<PROPERTIES><VALUE name=\"windowSize\" val=\"") +
                                         c.stored + "\"/></PROPERTIES>"));
        }

        std::unique_ptr<juce::AudioProcessorEditor> window(plugin->createEditor());
        ASSERT_NE(window, nullptr);
        window->setScaleFactor(c.hostScale);
        pumpMessages();
        EXPECT_EQ(window->getWidth(), c.width);
        EXPECT_EQ(window->getHeight(), c.height);
        window.reset();
        pumpMessages();
    }
}

} // namespace
} // namespace quellora::testing
