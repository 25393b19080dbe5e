// Arbitrary bytes as the version document and as version strings. The checker's parsing and
// decision sit inside its background check, so this drives the same steps: JSON parsing,
// reading the three members as strings, and the decision through compareVersions. Once the
// checker offers them as one pure function of the reply's bytes, this calls that instead.
#include "FuzzSupport.h"
#include "plugin/NumberText.h"
#include "plugin/Utf8Text.h"
#include "plugin/VersionChecker.h"

using namespace quellora;

namespace
{

constexpr const char* installedVersion = "1.0.0";

juce::String member(const juce::var& document, const char* key)
{
    auto* object = document.getDynamicObject();
    return object != nullptr && object->hasProperty(key) ? object->getProperty(key).toString()
                                                         : juce::String();
}

VersionChecker::Status decide(const juce::String& latest, const juce::String& minimum)
{
    if (minimum.isNotEmpty() && VersionChecker::compareVersions(installedVersion, minimum) < 0)
        return VersionChecker::Status::updateRequired;
    if (latest.isNotEmpty() && VersionChecker::compareVersions(installedVersion, latest) < 0)
        return VersionChecker::Status::updateAvailable;
    return VersionChecker::Status::upToDate;
}

// compareVersions is a total order on version strings: -1, 0 or 1, reflexive, antisymmetric
// and transitive.
void checkOrder(const juce::String& a, const juce::String& b, const juce::String& c)
{
    const int ab = VersionChecker::compareVersions(a, b);
    const int ba = VersionChecker::compareVersions(b, a);
    const int bc = VersionChecker::compareVersions(b, c);
    const int ac = VersionChecker::compareVersions(a, c);
    if (ab < -1 || ab > 1 || ab != -ba || VersionChecker::compareVersions(a, a) != 0)
        fuzz::fault();
    if (ab <= 0 && bc <= 0 && ac > 0)
        fuzz::fault();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::bringUpJuce();
    // Its seeds are the version documents in fuzz/seeds/version, kept as text.
    fuzz::writeSeedsIfAsked([](const juce::File&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reply's bytes become text the way the product must read them: damaged UTF-8 is
    // refused before any JUCE string sees it (JUCE's strings trust their bytes).
    const auto decoded = decodeUtf8Text(data, size);
    if (!decoded.has_value())
        return 0;
    const auto& text = *decoded;

    juce::var document;
    // JUCE 7.0.5's JSON parser overflows its accumulators on long numbers and exponents
    // (undefined behaviour); the checker has to refuse such a reply first, and so does this
    // until the checker offers its own parsing.
    if (!hasUnreadableNumber(text) && juce::JSON::parse(text, document).wasOk())
    {
        const auto latest = member(document, "latest_version");
        const auto minimum = member(document, "min_version");
        const auto url = member(document, "update_url");
        const auto status = decide(latest, minimum);
        // Required means the installed version is older than the minimum, whatever the latest says.
        if (status == VersionChecker::Status::updateRequired && minimum.isEmpty())
            fuzz::fault();
        checkOrder(latest, minimum, url);
    }

    // The raw bytes as three version strings.
    const int third = text.length() / 3;
    checkOrder(text.substring(0, third), text.substring(third, 2 * third), text.substring(2 * third));
    return 0;
}
