// Arbitrary bytes as the version document, read by the checker's own reading and decision,
// and as version strings for compareVersions.
#include "FuzzSupport.h"
#include "core/Utf8Text.h"
#include "update/VersionChecker.h"

using namespace quellora;

namespace
{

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
    if (const auto outcome = VersionChecker::readVersionDocument(data, size))
    {
        const auto status = (int)outcome->status;
        if (status < 0 || status > 2)
            fuzz::fault();
        checkOrder(outcome->latestVersion, outcome->updateUrl, juce::String("1.0.0"));
    }

    const auto decoded = decodeUtf8Text(data, size);
    if (!decoded.has_value())
        return 0;
    const auto& text = *decoded;

    // The raw bytes as three version strings.
    const int third = text.length() / 3;
    checkOrder(text.substring(0, third), text.substring(third, 2 * third), text.substring(2 * third));
    return 0;
}
