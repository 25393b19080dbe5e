#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <optional>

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

    static constexpr int connectionTimeOutMs = 10000;
    static constexpr int redirectsFollowed = 5;
    // A version document is a few hundred bytes; anything larger is not one.
    static constexpr int maxDocumentBytes = 64 * 1024;
    static constexpr int timerPeriodMs = 3600000;
    static constexpr juce::int64 recheckIntervalMs = 86399999;

    // The single instance, created on the first call; it checks nothing until started.
    static VersionChecker& getInstance();

    // Starts the single instance's first check and the daily ones, once per process. Only the
    // plug-in and the standalone app call it: a batch tool never contacts the maker's site.
    // Does nothing in a build without an update host.
    static void startProductUpdateCheck();

    // A checker against another site, for tests: baseUrl is scheme and authority, such as
    // "http://127.0.0.1:8080". startChecking false creates it without the first check;
    // timeOutMs shortens the connection time-out so that a silent server fails quickly.
    explicit VersionChecker(const juce::String& baseUrl, bool startChecking = true,
                            int timeOutMs = connectionTimeOutMs);
    ~VersionChecker() override;

    Status getStatus() const noexcept { return status; }
    juce::String getLatestVersion() const { return latestVersion; }
    // Always an absolute http or https address: the announced one or the product page.
    juce::String getUpdateUrl() const { return updateUrl; }
    bool isCheckRunning() const noexcept { return checkRunning; }

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Starts one background check unless one is in flight.
    void checkNow();

    // The first check now and one a day after; calling it again changes nothing.
    void startDailyChecks();

    // -1, 0 or 1 as dotted version a is older than, equal to or newer than b.
    static int compareVersions(const juce::String& a, const juce::String& b);

    // What a reply's body says: the outcome, "latest_version" and "update_url" (unfiltered);
    // nothing when the bytes are not a readable JSON document.
    struct Outcome
    {
        Status status;
        juce::String latestVersion;
        juce::String updateUrl;
    };
    static std::optional<Outcome> readVersionDocument(const void* bytes, size_t numBytes);

    // The address a redirect's Location leads to from the address that answered with it, or
    // nothing when it may not be followed: only https, or http from an http address.
    static juce::String resolveRedirect(const juce::String& from, const juce::String& location);

    // True when the hourly tick should start a new check.
    static bool isRecheckDue(juce::int64 nowMs, juce::int64 lastStartMs) noexcept;

    // True for an address the browser may be asked to open: http or https, a host, and
    // only characters that no shell or browser launcher gives a meaning of its own.
    static bool isWebAddress(const juce::String& address);

private:
    class PendingCheck;

    void timerCallback() override;
    void handleOutcome(Status outcome, const juce::String& newLatestVersion, const juce::String& offeredUrl);
    void handleFailure();
    void abandonPendingCheck();

    juce::String baseUrl;
    juce::String productPage;
    int timeOutMs;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    Status status = Status::upToDate;
    juce::String latestVersion;
    juce::String updateUrl;
    bool checkRunning = false;
    bool dailyChecksStarted = false;
    juce::int64 lastCheckStartMs = 0;
    juce::ListenerList<Listener> listeners;
    // The request in flight, so that an unloading checker can cut it short.
    std::shared_ptr<PendingCheck> pendingCheck;

    JUCE_DECLARE_NON_COPYABLE(VersionChecker)
};

} // namespace quellora
