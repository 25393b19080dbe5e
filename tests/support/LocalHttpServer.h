#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quellora::testing
{

// What the server answers on one path.
struct HttpResponse
{
    int status = 200;
    std::string body;
    std::string extraHeaders;   // whole lines, each ending in "\r\n"
    int delayMs = 0;            // before the answer starts
    bool silent = false;        // take the request, then never answer
    bool announceLength = true; // false: no Content-Length, the body ends with the connection
    int trickleIntervalMs = 0;  // > 0: the body goes out in small pieces, one per interval
};

// A real HTTP/1.1 server on 127.0.0.1 at a port the system picks, serving one connection
// at a time on its own thread from a script of per-path answers (404 elsewhere). Every
// wait is bounded and the thread ends by itself after maxLifetimeMs.
class LocalHttpServer
{
public:
    static constexpr int maxLifetimeMs = 60000;
    static constexpr int maxSilenceMs = 30000;

    LocalHttpServer();
    ~LocalHttpServer();

    // "http://127.0.0.1:<port>"
    juce::String getBaseUrl() const;

    void respond(const std::string& path, const HttpResponse& response);

    int getRequestCount() const;
    std::vector<std::string> getRequestedPaths() const;
    // How many silent connections the client closed before the server gave up on them.
    int getHangUpCount() const;

    bool waitForRequestCount(int count, int timeOutMs) const;
    bool waitForHangUpCount(int count, int timeOutMs) const;

private:
    void run();
    void serve(int client);
    bool sendAll(int client, const std::string& data) const;
    HttpResponse responseFor(const std::string& path) const;
    bool shouldStop() const;

    int listener = -1;
    int port = 0;
    double stopAtMs = 0;
    std::atomic<bool> stopping{false};

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<std::string, HttpResponse> responses;
    std::vector<std::string> requestedPaths;
    int hangUps = 0;

    std::thread thread;
};

} // namespace quellora::testing
