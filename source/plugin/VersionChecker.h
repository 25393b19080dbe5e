#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace quellora
{

// The process-wide update check: once at creation and again once a day it fetches the
// maker's version document in the background and tells its listeners, on the message
// thread, when the outcome changes. It never affects the sound.
class VersionChecker : private juce::Timer
{
public:
    enum class Status
    {
        upToDate = 0,
        updateAvailable = 1,
        updateRequired = 2
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void versionStatusChanged(Status status) = 0;
    };

    // The single instance, created (and its first check started) on the first call.
    static VersionChecker& getInstance();

    // A checker against another site, for tests: baseUrl is scheme and authority, such as
    // "http://127.0.0.1:8080". startChecking false creates it without the first check.
    explicit VersionChecker(const juce::String& baseUrl, bool startChecking = true);
    ~VersionChecker() override;

    Status getStatus() const noexcept { return status; }
    juce::String getLatestVersion() const { return latestVersion; }
    juce::String getUpdateUrl() const { return updateUrl; }
    bool isCheckRunning() const noexcept { return checkRunning; }

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Starts one background check unless one is in flight.
    void checkNow();

    // -1, 0 or 1 as dotted version a is older than, equal to or newer than b.
    static int compareVersions(const juce::String& a, const juce::String& b);

private:
    void timerCallback() override;

    juce::String baseUrl;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    Status status = Status::upToDate;
    juce::String latestVersion;
    juce::String updateUrl;
    bool checkRunning = false;
    juce::int64 lastCheckStartMs = 0;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE(VersionChecker)
};

} // namespace quellora
