// Arbitrary bytes as the user's settings file: anything may have been written there.
#include "FuzzSupport.h"
#include "gui/UserSettings.h"

using namespace quellora;

namespace
{

void writeSettingsSeeds(const juce::File& folder)
{
    juce::PropertySet values;
    values.setValue("windowSize", "150");
    const auto one = UserSettings::writeValues(values);
    fuzz::writeSeed(folder, "one-value.settings", one.data(), one.size());
    values.setValue("other", "a <quoted> & \"odd\" value\ttabbed\nover two lines \xc3\xa9");
    const auto two = UserSettings::writeValues(values);
    fuzz::writeSeed(folder, "two-values.settings", two.data(), two.size());
}

bool sameValues(juce::PropertySet a, juce::PropertySet b)
{
    const auto& x = a.getAllProperties();
    const auto& y = b.getAllProperties();
    if (x.size() != y.size())
        return false;
    for (int i = 0; i < x.size(); ++i)
        if (!y.containsKey(x.getAllKeys()[i]) || y[x.getAllKeys()[i]] != x.getAllValues()[i])
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::bringUpJuce();
    fuzz::writeSeedsIfAsked(writeSettingsSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Whatever was read is written back as the editor would write it, and that file must read
    // back as the same values: a choice the user makes is never lost on the way to the disk.
    const auto values = UserSettings::readValues(data, size);
    const auto written = UserSettings::writeValues(values);
    if (written.size() <= UserSettings::maxFileBytes &&
        !sameValues(UserSettings::readValues(written.data(), written.size()), values))
        fuzz::fault();
    return 0;
}
