/*
 * Answers HTTP requests on the loopback interface from a table of scripted responses, so that
 * tests can provoke slow, silent, trickling or failing servers. One thread accepts a connection,
 * reads the request head, records the path, sends the answer and closes before it accepts the
 * next. The mutex guards the script, the recorded paths and the hang-up count, which the test's
 * thread shares with it. Waits are cut into short polls so that stopping is noticed quickly.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quellora::testing
{

namespace
{

constexpr int pollStepMs = 20;
constexpr size_t maxRequestHeadBytes = 16 * 1024;
constexpr int requestHeadTimeOutMs = 5000;
constexpr int writeTimeOutMs = 5000;
constexpr size_t tricklePieceBytes = 16;
constexpr int maxTrickleMs = 20000;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Also true when the client has closed or the socket has failed; the recv that follows tells these
// apart from data.
bool waitReadable(int socket, int timeOutMs)
{
    pollfd entry{socket, POLLIN, 0};
    return ::poll(&entry, 1, timeOutMs) > 0;
}

// Unlike waitReadable, a socket in error or hung up counts as not ready here.
bool waitWritable(int socket, int timeOutMs)
{
    pollfd entry{socket, POLLOUT, 0};
    return ::poll(&entry, 1, timeOutMs) > 0 && (entry.revents & (POLLERR | POLLHUP)) == 0;
}

const char* reasonPhrase(int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

} // namespace

LocalHttpServer::LocalHttpServer()
{
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        if (listener >= 0)
            ::close(listener);
        // A failed set-up leaves no thread, a port of 0 and a listener of -1, which the destructor
        // can handle.
        listener = -1;
        return;
    }
    port = ntohs(address.sin_port);
    stopAtMs = nowMs() + maxLifetimeMs;
    // Started last, because run() reads the listener and the stop time without a lock.
    thread = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // The thread must have ended before the listener is closed, or it could poll a descriptor that
    // is gone.
    stopping = true;
    if (thread.joinable())
        thread.join();
    if (listener >= 0)
        ::close(listener);
}

juce::String LocalHttpServer::getBaseUrl() const
{
    return "http://127.0.0.1:" + juce::String(port);
}

void LocalHttpServer::respond(const std::string& path, const HttpResponse& response)
{
    const std::lock_guard<std::mutex> lock(mutex);
    responses[path] = response;
}

int LocalHttpServer::getRequestCount() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return (int)requestedPaths.size();
}

std::vector<std::string> LocalHttpServer::getRequestedPaths() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return requestedPaths;
}

int LocalHttpServer::getHangUpCount() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return hangUps;
}

bool LocalHttpServer::waitForRequestCount(int count, int timeOutMs) const
{
    std::unique_lock<std::mutex> lock(mutex);
    // The condition is tested before waiting, so a count already reached returns at once. The lock
    // is released during the wait, which lets serve() update the count.
    return changed.wait_for(lock, std::chrono::milliseconds(timeOutMs),
                            [&] { return (int)requestedPaths.size() >= count; });
}

bool LocalHttpServer::waitForHangUpCount(int count, int timeOutMs) const
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeOutMs), [&] { return hangUps >= count; });
}

bool LocalHttpServer::shouldStop() const
{
    return stopping || nowMs() > stopAtMs;
}

// MSG_NOSIGNAL: a client that hangs up mid-body must not kill the test process.
bool LocalHttpServer::sendAll(int client, const std::string& data) const
{
    size_t sent = 0;
    // One deadline covers the whole call, however many partial sends it takes.
    const auto writeDeadline = nowMs() + writeTimeOutMs;
    while (sent < data.size())
    {
        if (shouldStop() || nowMs() > writeDeadline)
            return false;
        if (!waitWritable(client, pollStepMs))
            continue;
        const auto written = ::send(client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        sent += (size_t)written;
    }
    return true;
}

HttpResponse LocalHttpServer::responseFor(const std::string& path) const
{
    // Returns a copy, so the lock is not held while the answer goes out and the script may change
    // meanwhile.
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = responses.find(path);
    if (found != responses.end())
        return found->second;
    HttpResponse notFound;
    notFound.status = 404;
    notFound.body = "not found";
    return notFound;
}

void LocalHttpServer::run()
{
    while (!shouldStop())
    {
        if (!waitReadable(listener, pollStepMs))
            continue;
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        // Blocks until this client is done; others wait in the listen queue, behind a silent
        // answer too.
        serve(client);
        ::close(client);
    }
}

void LocalHttpServer::serve(int client)
{
    // The request head, up to its blank line.
    std::string request;
    const auto headDeadline = nowMs() + requestHeadTimeOutMs;
    // The blank line may arrive split over two reads, so the whole text is searched each time. A
    // head that reaches the size limit is parsed as far as it came.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < maxRequestHeadBytes)
    {
        if (shouldStop() || nowMs() > headDeadline)
            return;
        if (!waitReadable(client, pollStepMs))
            continue;
        char buffer[1024];
        const auto received = ::recv(client, buffer, sizeof buffer, 0);
        if (received <= 0)
            return;
        request.append(buffer, (size_t)received);
    }

    // "GET /path HTTP/1.1"
    const auto pathStart = request.find(' ');
    // In "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the path is the 6 characters from 4,
    // query included. Without two spaces it is empty, and still recorded.
    const auto pathEnd = pathStart == std::string::npos ? pathStart : request.find(' ', pathStart + 1);
    const auto path =
        pathEnd == std::string::npos ? std::string() : request.substr(pathStart + 1, pathEnd - pathStart - 1);
    // Looked up before the request is recorded, so a test woken by the count cannot change this
    // answer with a new respond().
    const auto response = responseFor(path);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        requestedPaths.push_back(path);
    }
    // Wakes waiters before the answer starts: a reached count means the request came in, not that
    // it was answered.
    changed.notify_all();

    if (response.silent)
    {
        // Hold the connection without a word until the client gives up on it.
        const auto silenceEnd = nowMs() + maxSilenceMs;
        while (!shouldStop() && nowMs() < silenceEnd)
        {
            if (!waitReadable(client, pollStepMs))
                continue;
            char buffer[256];
            // Bytes the client still sends are dropped; only a close or an error counts as a
            // hang-up. Running out of time or stopping leaves the count alone.
            if (::recv(client, buffer, sizeof buffer, 0) <= 0)
            {
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    ++hangUps;
                }
                changed.notify_all();
                return;
            }
        }
        return;
    }

    // Sleeps in short steps so that stopping is not held up by a long delay.
    for (const auto delayEnd = nowMs() + response.delayMs; nowMs() < delayEnd;)
    {
        if (shouldStop())
            return;
        juce::Thread::sleep(pollStepMs);
    }

    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) +
                       "\r\nContent-Type: application/json\r\nConnection: close\r\n";
    if (response.announceLength)
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    // The last "\r\n" forms the blank line that ends the head, so the extra headers must bring
    // their own line ends.
    head += response.extraHeaders + "\r\n";

    if (response.trickleIntervalMs <= 0)
    {
        sendAll(client, head + response.body);
    }
    else if (sendAll(client, head))
    {
        const auto trickleEnd = nowMs() + maxTrickleMs;
        // A body of 40 bytes goes out as 16, 16 and 8. Past the time limit the rest is left out,
        // even if its length was announced.
        for (size_t offset = 0; offset < response.body.size() && !shouldStop() && nowMs() < trickleEnd;
             offset += tricklePieceBytes)
        {
            if (!sendAll(client, response.body.substr(offset, tricklePieceBytes)))
                return;
            juce::Thread::sleep(response.trickleIntervalMs);
        }
    }
    ::shutdown(client, SHUT_WR);
}

} // namespace quellora::testing
