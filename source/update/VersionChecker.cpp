#include "update/VersionChecker.h"

#include "update/JsonText.h"
#include "core/NumberText.h"
#include "core/Utf8Text.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#if JUCE_WINDOWS
#include <windows.h>
#endif

namespace quellora
{

namespace
{

#if JUCE_WINDOWS
// A host may unload the plug-in while a check is in flight. On Windows the C++ runtime and
// the thread library are linked into this module, so a thread's last instructions (its exit
// included) run from the module itself: each thread keeps the module loaded and lets it go
// only as it ends, in a call that never returns into it.
struct PinnedThreadStart
{
    std::function<void()> work;
    HMODULE module = nullptr;
};

DWORD WINAPI runPinnedThread(LPVOID parameter)
{
    auto* start = static_cast<PinnedThreadStart*>(parameter);
    const HMODULE module = start->module;
    start->work();
    delete start;
    FreeLibraryAndExitThread(module, 0);
}

bool startBackgroundThread(std::function<void()> work)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&runPinnedThread), &module))
        return false;
    auto* start = new PinnedThreadStart{std::move(work), module};
    if (const HANDLE thread = CreateThread(nullptr, 0, runPinnedThread, start, 0, nullptr))
    {
        CloseHandle(thread);
        return true;
    }
    delete start;
    FreeLibrary(module);
    return false;
}
#else
bool startBackgroundThread(std::function<void()> work)
{
    std::thread(std::move(work)).detach();
    return true;
}
#endif

const juce::String installedVersion = JucePlugin_VersionString;
const char* const documentPath = "/version/quellora.json";
const char* const productPagePath = "/product-page/quellora/index.html";

// How long an unloading checker waits for its request's threads to leave our code.
constexpr int unloadWaitMs = 2000;
// Small reads, so that a server trickling its body meets the deadline between two of them.
constexpr int readChunkBytes = 256;
constexpr int maxAddressLength = 2048;

// Threads report through this pair that they have exited. It is never destroyed: an
// exiting thread signals it after the last of our code on that thread has run.
// A web request that another thread may cut short.
class CancellableRequest
{
public:
    // False if the request was cancelled before the stream existed.
    bool attach(juce::WebInputStream& newStream)
    {
        const std::lock_guard<std::mutex> lock(streamMutex);
        if (cancelled)
            return false;
        stream = &newStream;
        return true;
    }

    void detach()
    {
        const std::lock_guard<std::mutex> lock(streamMutex);
        stream = nullptr;
    }

    void cancel()
    {
        const std::lock_guard<std::mutex> lock(streamMutex);
        cancelled = true;
        if (stream != nullptr)
            stream->cancel();
    }

    bool isCancelled() const noexcept { return cancelled; }

private:
    std::mutex streamMutex;
    juce::WebInputStream* stream = nullptr;
    std::atomic<bool> cancelled{false};
};

struct ScopedDetach
{
    CancellableRequest& request;
    ~ScopedDetach() { request.detach(); }
};

bool isRedirect(int statusCode) noexcept
{
    return statusCode == 301 || statusCode == 302 || statusCode == 303 || statusCode == 307 ||
           statusCode == 308;
}

// The response body; nothing when the request failed, was cut short, answered with
// anything but 200 or sent more than a version document can be. Redirects are followed
// here rather than by the network layer, so that each one is checked before it is taken.
std::optional<juce::MemoryBlock> downloadBody(const juce::String& firstAddress, int timeOutMs,
                                              CancellableRequest& request)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeOutMs;
    auto address = firstAddress;
    for (int redirects = 0;; ++redirects)
    {
        juce::WebInputStream stream(juce::URL(address), false);
        stream.withConnectionTimeout(timeOutMs).withNumRedirectsToFollow(0);
        if (!request.attach(stream))
            return std::nullopt;
        const ScopedDetach detachBeforeTheStreamGoes{request};

        if (!stream.connect(nullptr))
            return std::nullopt;
        const auto statusCode = stream.getStatusCode();
        if (isRedirect(statusCode))
        {
            if (redirects == VersionChecker::redirectsFollowed)
                return std::nullopt;
            address = VersionChecker::resolveRedirect(address, stream.getResponseHeaders()["Location"]);
            if (address.isEmpty() || juce::Time::getMillisecondCounterHiRes() > deadline)
                return std::nullopt;
            continue;
        }
        if (statusCode != 200)
            return std::nullopt;

        const auto announcedBytes = stream.getTotalLength();
        if (announcedBytes > VersionChecker::maxDocumentBytes)
            return std::nullopt;

        juce::MemoryOutputStream body;
        char chunk[readChunkBytes];
        while (!stream.isExhausted())
        {
            if (request.isCancelled() || juce::Time::getMillisecondCounterHiRes() > deadline)
                return std::nullopt;
            const auto bytesRead = stream.read(chunk, readChunkBytes);
            if (bytesRead <= 0)
                break;
            body.write(chunk, (size_t)bytesRead);
            if (body.getDataSize() > (size_t)VersionChecker::maxDocumentBytes)
                return std::nullopt;
        }

        // A transfer that broke off or fell short of its announced length is no document.
        if (stream.isError() || (announcedBytes >= 0 && (juce::int64)body.getDataSize() != announcedBytes))
            return std::nullopt;
        return body.getMemoryBlock();
    }
}

struct VersionDocument
{
    juce::String latestVersion, minVersion, updateUrl;
};

// Any JSON value is a document; only an object has members, so anything else reads as empty.
std::optional<VersionDocument> parseVersionDocument(const juce::String& body)
{
    const auto text = body.trim();
    if (text.isEmpty())
        return std::nullopt;
    const auto json = juce::JSON::fromString(text);
    // The parser answers "no value" both for a syntax error and for a literal null.
    if (json.isVoid() && text != "null")
        return std::nullopt;

    const auto member = [&json](const char* key)
    { return json.isObject() ? json.getProperty(key, {}).toString() : juce::String(); };
    return VersionDocument{member("latest_version"), member("min_version"), member("update_url")};
}

VersionChecker::Status decideStatus(const VersionDocument& document)
{
    if (document.minVersion.isNotEmpty() &&
        VersionChecker::compareVersions(installedVersion, document.minVersion) < 0)
        return VersionChecker::Status::updateRequired;
    if (document.latestVersion.isNotEmpty() &&
        VersionChecker::compareVersions(installedVersion, document.latestVersion) < 0)
        return VersionChecker::Status::updateAvailable;
    return VersionChecker::Status::upToDate;
}

// The leading number of a version token, exact for any count of digits.
struct VersionNumber
{
    bool negative = false;
    std::string digits; // without leading zeros; empty for zero

    static VersionNumber read(const juce::String& token)
    {
        const auto text = token.trim().toStdString();
        VersionNumber number;
        size_t i = 0;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            number.negative = text[i++] == '-';
        while (i < text.size() && text[i] == '0')
            ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            number.digits += text[i++];
        if (number.digits.empty())
            number.negative = false;
        return number;
    }

    int compare(const VersionNumber& other) const
    {
        if (negative != other.negative)
            return negative ? -1 : 1;
        const int magnitude = digits.size() != other.digits.size()
                                  ? (digits.size() < other.digits.size() ? -1 : 1)
                                  : juce::jlimit(-1, 1, digits.compare(other.digits));
        return negative ? -magnitude : magnitude;
    }
};

juce::StringArray splitVersion(const juce::String& version)
{
    juce::StringArray tokens;
    const auto text = version.trim();
    if (text.isEmpty())
        return tokens;
    int start = 0;
    for (int dot = text.indexOfChar('.'); dot >= 0; dot = text.indexOfChar(start, '.'))
    {
        tokens.add(text.substring(start, dot));
        start = dot + 1;
    }
    tokens.add(text.substring(start));
    return tokens;
}

// RFC 3986 characters without those a shell gives a meaning inside double quotes
// ($ ` " \), since the browser is launched through a shell command line.
bool isPlainUrlCharacter(juce::juce_wchar c)
{
    return (c < 128 && juce::CharacterFunctions::isLetterOrDigit(c)) ||
           juce::String("-._~:/?#[]@!&'()*+,;=%").containsChar(c);
}

} // namespace

// The link between the checker and its request's threads, which outlives whichever of
// them ends first.
class VersionChecker::PendingCheck : public CancellableRequest
{
public:
    // Runs work on a detached thread that counts as this check's until it has exited.
    template <typename Work> static bool launch(const std::shared_ptr<PendingCheck>& pending, Work work)
    {
        ++pending->threadsRunning;
        bool started = false;
        try
        {
            started = startBackgroundThread(
                [pending, work]() mutable
                {
                    try
                    {
                        work();
                    }
                    catch (...)
                    {
                    }
                    --pending->threadsRunning;
                });
        }
        catch (...)
        {
        }
        if (!started)
            --pending->threadsRunning;
        return started;
    }

    bool hasThreadsRunning() const noexcept { return threadsRunning.load() > 0; }

    // Polls rather than waits on a condition: at process exit a thread's exit notifications
    // may never arrive, and this wait must end within its bound whatever happens.
    bool waitUntilThreadsHaveExited(int timeOutMs)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeOutMs;
        while (threadsRunning.load() > 0)
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    std::atomic<int> threadsRunning{0};
};

VersionChecker& VersionChecker::getInstance()
{
    static VersionChecker instance("https://" QUELLORA_UPDATE_HOST, false);
    return instance;
}

void VersionChecker::startProductUpdateCheck()
{
    // A build without a host (the test builds) has no update check at all.
    static constexpr bool hasHost = sizeof(QUELLORA_UPDATE_HOST) > 1;
    if (hasHost)
        getInstance().startDailyChecks();
}

void VersionChecker::startDailyChecks()
{
    if (dailyChecksStarted)
        return;
    dailyChecksStarted = true;
    checkNow();
    startTimer(timerPeriodMs);
}

VersionChecker::VersionChecker(const juce::String& base, bool startChecking, int requestTimeOutMs)
    : baseUrl(base), productPage(base + productPagePath), timeOutMs(requestTimeOutMs), updateUrl(productPage)
{
    if (startChecking)
        startDailyChecks();
}

VersionChecker::~VersionChecker()
{
    alive->store(false);
    stopTimer();
    abandonPendingCheck();
}

// On unload a request may still be running inside this library's code, which is about to
// be unmapped. It is cancelled and its threads get a short, bounded time to leave.
// Curl's clean-up can wait for a name lookup, so the cancelling runs on a thread of its
// own and the unloading thread never waits on the network itself.
void VersionChecker::abandonPendingCheck()
{
    if (pendingCheck == nullptr)
        return;
    const auto pending = pendingCheck;
    pendingCheck.reset();
    // Nothing to cut short; and while a module unloads, a new thread could not even start.
    if (!pending->hasThreadsRunning())
        return;
    PendingCheck::launch(pending, [pending] { pending->cancel(); });
    pending->waitUntilThreadsHaveExited(unloadWaitMs);
}

void VersionChecker::addListener(Listener* listener)
{
    listeners.add(listener);
}

void VersionChecker::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

std::optional<VersionChecker::Outcome> VersionChecker::readVersionDocument(const void* bytes, size_t numBytes)
{
    // JUCE's strings trust their UTF-8 and its JSON reader overflows on very long numbers, so
    // the reply is checked before either sees it.
    const auto text = decodeUtf8Text(bytes, numBytes);
    if (!text.has_value() || !isStrictJson(text->toRawUTF8(), text->getNumBytesAsUTF8()) ||
        hasUnreadableNumber(*text))
        return std::nullopt;
    const auto document = parseVersionDocument(*text);
    if (!document.has_value())
        return std::nullopt;
    return Outcome{decideStatus(*document), document->latestVersion, document->updateUrl};
}

juce::String VersionChecker::resolveRedirect(const juce::String& from, const juce::String& location)
{
    const auto target = location.trim();
    if (target.isEmpty() || target.length() > maxAddressLength)
        return {};

    const auto schemeEnd = from.indexOf("://");
    if (schemeEnd <= 0)
        return {};
    const auto scheme = from.substring(0, schemeEnd).toLowerCase();
    const auto pathStart = from.indexOfChar(schemeEnd + 3, '/');
    const auto origin = pathStart < 0 ? from : from.substring(0, pathStart);

    const auto targetSchemeEnd = target.indexOf("://");
    const bool absolute =
        targetSchemeEnd > 0 &&
        target.substring(0, targetSchemeEnd)
            .containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
    juce::String resolved;
    if (absolute)
        resolved = target;
    else if (target.startsWith("//"))
        resolved = scheme + ":" + target;
    else if (target.startsWithChar('/'))
        resolved = origin + target;
    else
    {
        const auto path = pathStart < 0 ? juce::String("/") : from.substring(pathStart);
        resolved = origin +
                   path.upToFirstOccurrenceOf("?", false, false).upToLastOccurrenceOf("/", true, false) +
                   target;
    }

    // Never from https to plain http, and never to any other scheme (file:, ftp:, ...): plain
    // http is only ever followed from an http address, as a local test server is.
    const auto newScheme = resolved.upToFirstOccurrenceOf("://", false, false).toLowerCase();
    const bool allowed = newScheme == "https" || (newScheme == "http" && scheme == "http");
    if (!allowed || !isWebAddress(resolved))
        return {};
    return resolved;
}

void VersionChecker::checkNow()
{
    if (checkRunning)
        return;
    checkRunning = true;
    lastCheckStartMs = juce::Time::currentTimeMillis();

    // The request's thread works on copies only; the checker is reached back solely
    // through a message that first asks the shared flag whether it still exists.
    auto pending = std::make_shared<PendingCheck>();
    const auto address = baseUrl + documentPath;
    const auto requestTimeOutMs = timeOutMs;
    const auto checkerAlive = alive;
    auto* const checker = this;

    const bool started = PendingCheck::launch(
        pending,
        [pending, address, requestTimeOutMs, checkerAlive, checker]
        {
            const auto body = downloadBody(address, requestTimeOutMs, *pending);
            const auto document =
                body ? VersionChecker::readVersionDocument(body->getData(), body->getSize()) : std::nullopt;
            if (pending->isCancelled())
                return;
            juce::MessageManager::callAsync(
                [document, checkerAlive, checker]
                {
                    if (!checkerAlive->load())
                        return;
                    if (document)
                        checker->handleOutcome(document->status, document->latestVersion,
                                               document->updateUrl);
                    else
                        checker->handleFailure();
                });
        });

    if (started)
        pendingCheck = pending;
    else
        checkRunning = false;
}

void VersionChecker::handleOutcome(Status outcome, const juce::String& newLatestVersion,
                                   const juce::String& offeredUrl)
{
    checkRunning = false;
    pendingCheck.reset();
    latestVersion = newLatestVersion;
    const auto offered = offeredUrl.trim();
    updateUrl = isWebAddress(offered) ? offered : productPage;

    if (outcome == status)
        return;
    status = outcome;
    listeners.call([outcome](Listener& listener) { listener.versionStatusChanged(outcome); });
}

// A failed check leaves what the last successful one found.
void VersionChecker::handleFailure()
{
    checkRunning = false;
    pendingCheck.reset();
}

void VersionChecker::timerCallback()
{
    if (isRecheckDue(juce::Time::currentTimeMillis(), lastCheckStartMs))
        checkNow();
}

bool VersionChecker::isRecheckDue(juce::int64 nowMs, juce::int64 lastStartMs) noexcept
{
    return nowMs - lastStartMs > recheckIntervalMs;
}

int VersionChecker::compareVersions(const juce::String& a, const juce::String& b)
{
    const auto tokensA = splitVersion(a);
    const auto tokensB = splitVersion(b);
    for (int i = 0; i < juce::jmax(tokensA.size(), tokensB.size()); ++i)
    {
        // A missing token reads as the empty string, that is 0.
        const auto order = VersionNumber::read(tokensA[i]).compare(VersionNumber::read(tokensB[i]));
        if (order != 0)
            return order;
    }
    return 0;
}

bool VersionChecker::isWebAddress(const juce::String& address)
{
    if (address.length() > maxAddressLength)
        return false;
    const auto schemeEnd = address.indexOf("://");
    const auto scheme = address.substring(0, schemeEnd);
    if (schemeEnd < 0 || !(scheme.equalsIgnoreCase("http") || scheme.equalsIgnoreCase("https")))
        return false;

    const auto rest = address.substring(schemeEnd + 3);
    const auto authorityEnd = rest.indexOfAnyOf("/?#");
    const auto authority = authorityEnd < 0 ? rest : rest.substring(0, authorityEnd);
    // No user part: "https://trusted.example@elsewhere" would open elsewhere.
    if (authority.isEmpty() || authority.startsWithChar(':') ||
        !authority.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]"))
        return false;

    for (auto c : rest)
        if (!isPlainUrlCharacter(c))
            return false;
    return true;
}

} // namespace quellora
