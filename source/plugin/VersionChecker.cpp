// Placeholder until the update check lands: never reports an update.
#include "plugin/VersionChecker.h"

namespace quellora
{

VersionChecker& VersionChecker::getInstance()
{
    // Being a function-local static, the instance is built by the first call, once even when
    // several threads arrive together.
    static VersionChecker instance("https://" QUELLORA_UPDATE_HOST, false);
    return instance;
}

VersionChecker::VersionChecker(const juce::String& base, bool) : baseUrl(base) {}

VersionChecker::~VersionChecker()
{
    // The flag is owned through a shared pointer, so a holder of a copy can still read false after
    // this object is gone.
    alive->store(false);
    stopTimer();
}

void VersionChecker::addListener(Listener* listener)
{
    listeners.add(listener);
}
void VersionChecker::removeListener(Listener* listener)
{
    listeners.remove(listener);
}
void VersionChecker::checkNow() {}
int VersionChecker::compareVersions(const juce::String&, const juce::String&)
{
    return 0;
}
void VersionChecker::timerCallback() {}

} // namespace quellora
