// The audio systems the standalone window offers in its settings.
#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>

namespace
{

// Asks a fresh device manager for the names of its audio systems. A Linux build must offer both
// ALSA and JACK, any other build no JACK; a failed check prints the names found.
TEST(StandaloneAudio, OffersJackBesideAlsaOnLinux)
{
    juce::AudioDeviceManager manager;
    juce::StringArray names;
    for (auto* type : manager.getAvailableDeviceTypes())
        names.add(type->getTypeName());
#if JUCE_LINUX
    EXPECT_TRUE(names.contains("ALSA")) << names.joinIntoString(", ");
    EXPECT_TRUE(names.contains("JACK")) << names.joinIntoString(", ");
#else
    EXPECT_FALSE(names.contains("JACK")) << names.joinIntoString(", ");
#endif
}

} // namespace
