/*
 * Exercises the version check in two ways: its static rules (comparing versions, the recheck
 * interval, web addresses, redirects, JSON grammar) run over tables of cases, and whole checks run
 * against a local server. A server test sets the response for the document path, calls checkNow,
 * which returns while the request is still running, then pumps the message loop until the checker
 * has handled the result, and only then reads status, version and address. A failed check must
 * leave the earlier outcome alone. Several failure tests therefore first announce an update and
 * then serve a minimum of 9.0.0: if that document were accepted, the status would turn to
 * updateRequired.
 */
#include "update/VersionChecker.h"
#include "support/LocalHttpServer.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace quellora;
using quellora::testing::HttpResponse;
using quellora::testing::LocalHttpServer;
using quellora::testing::pumpMessages;
using quellora::testing::pumpUntil;
using Status = VersionChecker::Status;

namespace
{

const std::string documentPath = "/version/quellora.json";
// Shortened for tests, so that a silent server fails within a second or two.
constexpr int testTimeOutMs = 1000;

// Runs the message loop until the checker's result has been handled, for at most timeOutMs.
bool finishCheck(const VersionChecker& checker, int timeOutMs = 8000)
{
    // Waiting has to pump messages, because the checker handles its result on the message loop; a
    // plain sleep would never see the check end. The default of 8000 ms leaves wide room above the
    // 1000 ms test time-out, so false means the check is stuck rather than slow.
    return pumpUntil([&] { return !checker.isCheckRunning(); }, timeOutMs);
}

// Keeps each notified status in order, so a test can compare the whole history and catch a
// repeated or missing call, not just a wrong last value.
struct RecordingListener : VersionChecker::Listener
{
    std::vector<Status> received;
    void versionStatusChanged(Status status) override { received.push_back(status); }
};

// Fills in only status and body; the other fields keep their defaults, and tests that need a
// delay, silence, extra headers or no announced length change the returned object before serving
// it.
HttpResponse document(const std::string& json, int status = 200)
{
    HttpResponse response;
    response.status = status;
    response.body = json;
    return response;
}

// A valid document asking for an update, padded with white space to exactly `bytes`.
std::string paddedRequiredDocument(size_t bytes)
{
    // This text is 48 bytes long, and bytes must be at least that: the subtraction below is
    // unsigned and would wrap round for a smaller value. For 100 bytes it adds 52 spaces.
    const std::string json = R"({"min_version":"9.0.0","latest_version":"9.0.0"})";
    // White space after the closing brace is still valid JSON, so the size alone decides whether
    // the document is accepted.
    return json + std::string(bytes - json.size(), ' ');
}

// An HTTPS server on 127.0.0.1 with a certificate of its own making, run by the openssl
// tool: a client that trusts that certificate gets the version document, any other must
// refuse the connection.
class SelfSignedHttpsServer
{
public:
    // Makes the certificate, picks a port, starts the server and waits for it, in that order. Each
    // step that fails returns early and leaves ready false, so a test must ask isReady() before it
    // relies on the server.
    explicit SelfSignedHttpsServer(const std::string& documentJson)
    {
        // The folder and file names repeat the path part of the document's address, since the
        // server maps request paths to files below its working directory.
        directory.file("version").createDirectory();
        directory.file("version/quellora.json").replaceWithText(documentJson);
        // The key is written without a passphrase (-nodes), so the server can start with nobody to
        // type one. The subject alternative name holds the IP address, because clients match the
        // address they connect to against that entry; a client that trusts the certificate then
        // has no other reason to refuse it.
        if (!run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                  "-nodes", "-keyout", path("key.pem"), "-out", path("cert.pem"), "-days", "1", "-subj",
                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}))
            return;

        // Listening on port 0 lets the system choose a free port, which is then read back.
        juce::StreamingSocket probe;
        if (!probe.createListener(0, "127.0.0.1"))
            return;
        port = probe.getBoundPort();
        // The probe has to let go of the port before openssl can listen on it.
        probe.close();

        // -WWW serves the files below the working directory.
        const auto command =
            "cd " + directory.folder().getFullPathName().quoted() +
            " && exec openssl s_server -quiet -WWW -cert cert.pem -key key.pem -accept 127.0.0.1:" +
            juce::String(port);
        // The exec in the command makes openssl take the place of the shell, so killing this
        // process stops the server itself and not just a parent shell. With stream flags 0 its
        // output is not captured, so nobody has to read it.
        if (!server.start(juce::StringArray{"sh", "-c", command}, 0))
            return;
        // start() returns before openssl is listening, so connections are tried until one
        // succeeds. Each of the at most 100 attempts waits up to 100 ms and then sleeps 50 ms,
        // about 15 seconds in the worst case.
        for (int attempt = 0; attempt < 100 && !ready; ++attempt)
        {
            juce::StreamingSocket client;
            ready = client.connect("127.0.0.1", port, 100);
            if (!ready)
                juce::Thread::sleep(50);
        }
    }

    // Kills the server before the members are destroyed, so that it no longer runs when its
    // working directory goes.
    ~SelfSignedHttpsServer() { server.kill(); }

    bool isReady() const { return ready; }
    juce::String getBaseUrl() const { return "https://127.0.0.1:" + juce::String(port); }

    // The document as fetched by a client that trusts this server's certificate.
    juce::String fetchTrustingTheCertificate() const
    {
        // The server's own certificate is given as the only CA file, and -verify_return_error
        // makes a failed verification end the connection instead of just being reported. The
        // doubled backslashes reach the shell as \r\n, which printf turns into the line ends HTTP
        // needs. timeout limits the fetch to 10 seconds.
        const auto command =
            "printf 'GET /version/quellora.json HTTP/1.0\\r\\n\\r\\n' | timeout 10 openssl s_client -quiet "
            "-verify_return_error -CAfile " +
            path("cert.pem").quoted() + " -connect 127.0.0.1:" + juce::String(port);
        juce::ChildProcess client;
        if (!client.start(juce::StringArray{"sh", "-c", command}))
            return {};
        // The output may hold the response headers as well as the document, so callers search it
        // for a piece of the document rather than compare it whole.
        return client.readAllProcessOutput();
    }

private:
    juce::String path(const char* name) const { return directory.path(name); }

    // Succeeds only if the command starts, ends within 20 seconds and exits with 0; a tool that is
    // not installed therefore counts as a failure too.
    static bool run(const juce::StringArray& command)
    {
        juce::ChildProcess process;
        return process.start(command, juce::ChildProcess::wantStdOut) &&
               process.waitForProcessToFinish(20000) && process.getExitCode() == 0;
    }

    quellora::testing::TempFolder directory;
    juce::ChildProcess server;
    int port = 0;
    bool ready = false;
};

// GoogleTest builds a new fixture for each test, so the server's request and hang-up counts start
// afresh. The checkers live in the test bodies and are destroyed before the server they talk to.
class VersionCheckerServerTest : public ::testing::Test
{
protected:
    LocalHttpServer server;

    // The false argument makes a checker that sends nothing until it is told to, so a test can set
    // the response first.
    std::unique_ptr<VersionChecker> makeChecker(int timeOutMs = testTimeOutMs)
    {
        return std::make_unique<VersionChecker>(server.getBaseUrl(), false, timeOutMs);
    }

    // The address the checker falls back to when a document gives no update address or one that is
    // refused.
    juce::String productPage() const { return server.getBaseUrl() + "/product-page/quellora/index.html"; }

    // Replaces the response for the document path, so a test can change what the next check gets
    // while the same checker lives on.
    void serve(const HttpResponse& response) { server.respond(documentPath, response); }

    // ASSERT_TRUE needs a function that returns void, and when it fails it leaves only this
    // helper; the calling test goes on to its next line.
    void check(VersionChecker& checker)
    {
        checker.checkNow();
        ASSERT_TRUE(finishCheck(checker));
    }
};

} // namespace

// The versions are compared part by part as numbers, and each pair is also tried the other way
// round, where the sign must flip and 0 must stay 0.
TEST(VersionCompare, ReadsDottedNumbersByTheirLeadingDigits)
{
    struct Case
    {
        std::string a, b;
        int expected;
    };
    // Forty nines and the number one above it are far beyond 64 bits, so a comparison through a
    // fixed-size integer would overflow. The later pair of 41-digit parts differs only in the last
    // digit, which a floating-point value could not tell apart.
    const std::string longNumber(40, '9');
    const std::string longerNumber = "1" + std::string(40, '0');
    const Case cases[] = {
        {"1.0.0", "1.0.0", 0},
        {"1.0.0", "1.0", 0}, // missing parts count 0
        {"1.0", "1.0.0", 0},
        {"1.0.0", "1.0.1", -1},
        {"1.0.1", "1.0.0", 1},
        {"1.2.0", "1.10.0", -1}, // numbers, not text
        {"2", "1.9.9", 1},
        {"1.0.0", "1.0.0-beta", 0}, // the tail after the digits is ignored
        {"1.0.0", "v2", 1},         // no leading digits read as 0
        {"0", "v2.0", 0},
        {"", "", 0},
        {"", "0", 0},
        {"", "0.0.1", -1},
        {"1..2", "1.0.2", 0}, // an empty token reads as 0
        {"1..2", "1.0.3", -1},
        {" 1.0 ", "1.0.0", 0},
        {"1. 2", "1.2", 0}, // tokens are trimmed too
        {"-1", "0", -1},
        {"+1", "1", 0},
        {"-2", "-1", -1},
        {"-", "0", 0},
        {"1.-0", "1.0", 0},
        {"007", "7", 0},
        {longNumber, "1", 1},
        {longNumber, longerNumber, -1},
        {"1." + longNumber, "1." + longNumber, 0},
        {"1." + longNumber + "8", "1." + longNumber + "9", -1},
        {"1.0.0.0.0.1", "1", 1},
        {"1.0.0", "1.0.0.0.0.0", 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(VersionChecker::compareVersions(c.a, c.b), c.expected)
            << '"' << c.a << "\" vs \"" << c.b << '"';
        EXPECT_EQ(VersionChecker::compareVersions(c.b, c.a), -c.expected) << "reversed";
    }
}

TEST(VersionCheckerTimer, ChecksAgainOnlyAfterAFullDay)
{
    struct Case
    {
        juce::int64 sinceLastStartMs;
        bool due;
    };
    // A day is 24 x 60 x 60 x 1000 = 86400000 ms. One millisecond less is not yet due, the exact
    // value is.
    const Case cases[] = {
        {0, false}, {3600000, false}, {86399999, false}, {86400000, true}, {90000000, true}};
    const juce::int64 lastStart = 1767139200000;
    for (const auto& c : cases)
        EXPECT_EQ(VersionChecker::isRecheckDue(lastStart + c.sinceLastStartMs, lastStart), c.due)
            << c.sinceLastStartMs;
}

TEST(VersionCheckerUpdateUrl, OnlyPlainWebAddressesMayReachTheBrowser)
{
    struct Case
    {
        const char* address;
        bool accepted;
    };
    const Case cases[] = {
        {"https://www.example.com/downloads/quellora", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=c&d=e#f", true},
        {"https://127.0.0.1:8443/x", true},
        {"https://example.com/a%20b", true},
        {"https://example.com/a?x=%24%28id%29&y=%60id%60%22",
         true}, // decoded by the URL class, escaped again
        {"", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/quellora", false},
        {"/downloads/quellora", false},
        {"downloads/quellora", false},
        {"www.example.com/quellora", false},
        {"https://", false},
        {"https:///path", false},
        {"https:example.com", false},
        {"https://:443/x", false},
        {"https://www.example.com@elsewhere.example/", false},
        {"https://example.com/$(reboot)", false},
        {"https://example.com/`reboot`", false},
        {"https://example.com/\"; reboot; \"", false},
        {"https://example.com/a b", false},
        {"https://example.com/a\nb", false},
        {"https://example.com/a\\b", false},
        {"https://ex\xc3\xa4mple.com/", false},
    };
    for (const auto& c : cases)
    {
        // One case holds bytes above 127, which juce::String's plain constructor from char* does
        // not accept, so the text is decoded as UTF-8.
        const auto address = juce::String::fromUTF8(c.address);
        EXPECT_EQ(VersionChecker::isWebAddress(address), c.accepted) << c.address;
        // The browser is launched through a shell command line with the address in double quotes.
        if (c.accepted)
        {
            EXPECT_FALSE(juce::URL(address).toString(true).containsAnyOf("$`\"\\ ")) << c.address;
        }
    }
}

// Every case starts from an earlier successful check that announced 2.0.0, so that a
// failed check (which keeps it) and a successful one (which replaces it) differ.
TEST_F(VersionCheckerServerTest, DecidesFromTheDocumentAndKeepsTheLastOutcomeOnFailure)
{
    const std::string firstUrl = "https://downloads.example.com/first";
    const HttpResponse earlier = document(R"({"latest_version":"2.0.0","update_url":")" + firstUrl + "\"}");
    const juce::String product = productPage();

    // One byte over the limit and sent without a Content-Length, so the checker can only notice
    // the excess by counting what it receives.
    HttpResponse unannouncedOversized =
        document(paddedRequiredDocument(VersionChecker::maxDocumentBytes + 1));
    unannouncedOversized.announceLength = false;

    struct Case
    {
        const char* name;
        HttpResponse response;
        Status status;
        juce::String latestVersion;
        juce::String updateUrl;
    };
    // The expected results hold for an installed version equal to 1.0.0. The minimum outranks the
    // latest version: with latest 0.9 and minimum 1.0.1 an update is still required. The latest
    // version is kept as written even where it compares as 0, as v2.0.0 does. JSON without the
    // keys, or that is not an object, counts as a successful check and replaces 2.0.0 with an
    // empty version. A refused update address does not fail the check; the product page takes its
    // place.
    const Case cases[] = {
        {"update available",
         document(R"({"latest_version":"1.0.1","min_version":"","update_url":"https://get.example.com/q"})"),
         Status::updateAvailable, "1.0.1", "https://get.example.com/q"},
        {"update required", document(R"({"latest_version":"1.0.1","min_version":"1.0.1"})"),
         Status::updateRequired, "1.0.1", product},
        {"required whatever latest says", document(R"({"latest_version":"0.9","min_version":"1.0.1"})"),
         Status::updateRequired, "0.9", product},
        {"min equal to installed", document(R"({"latest_version":"1.0.0","min_version":"1.0.0"})"),
         Status::upToDate, "1.0.0", product},
        {"latest written 1.0", document(R"({"latest_version":"1.0"})"), Status::upToDate, "1.0", product},
        {"latest a beta of installed", document(R"({"latest_version":"1.0.0-beta"})"), Status::upToDate,
         "1.0.0-beta", product},
        {"latest with a leading letter", document(R"({"latest_version":"v2.0.0"})"), Status::upToDate,
         "v2.0.0", product},
        {"latest as a number", document(R"({"latest_version":2})"), Status::updateAvailable, "2", product},
        {"object without the keys", document(R"({"other":"2.0.0"})"), Status::upToDate, "", product},
        {"array", document(R"(["2.0.0"])"), Status::upToDate, "", product},
        {"string", document(R"("2.0.0")"), Status::upToDate, "", product},
        {"number", document("42"), Status::upToDate, "", product},
        {"null", document("null"), Status::upToDate, "", product},
        {"javascript url", document(R"j({"latest_version":"1.0.1","update_url":"javascript:alert(1)"})j"),
         Status::updateAvailable, "1.0.1", product},
        {"file url", document(R"({"latest_version":"1.0.1","update_url":"file:///etc/passwd"})"),
         Status::updateAvailable, "1.0.1", product},
        {"relative url", document(R"({"latest_version":"1.0.1","update_url":"/downloads/quellora"})"),
         Status::updateAvailable, "1.0.1", product},
        {"url with shell text",
         document(R"j({"latest_version":"1.0.1","update_url":"https://x.example/$(id)"})j"),
         Status::updateAvailable, "1.0.1", product},
        {"largest accepted body", document(paddedRequiredDocument(VersionChecker::maxDocumentBytes)),
         Status::updateRequired, "9.0.0", product},
        // Failures: the earlier outcome stays.
        {"status 500", document(R"({"min_version":"9.0.0"})", 500), Status::updateAvailable, "2.0.0",
         firstUrl},
        {"status 404", document(R"({"min_version":"9.0.0"})", 404), Status::updateAvailable, "2.0.0",
         firstUrl},
        {"not JSON", document("<html>maintenance</html>"), Status::updateAvailable, "2.0.0", firstUrl},
        {"broken JSON", document(R"({"min_version":"9.0.0")"), Status::updateAvailable, "2.0.0", firstUrl},
        {"empty body", document(""), Status::updateAvailable, "2.0.0", firstUrl},
        {"white space only", document("  \r\n "), Status::updateAvailable, "2.0.0", firstUrl},
        {"oversized body", document(paddedRequiredDocument(VersionChecker::maxDocumentBytes + 1)),
         Status::updateAvailable, "2.0.0", firstUrl},
        {"oversized body without length", unannouncedOversized, Status::updateAvailable, "2.0.0", firstUrl},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new checker for each case keeps one outcome from leaking into the next.
        auto checker = makeChecker();
        serve(earlier);
        check(*checker);
        // Without this earlier outcome the failure cases would prove nothing, so the test stops
        // here if it did not arrive.
        ASSERT_EQ(checker->getStatus(), Status::updateAvailable);

        serve(c.response);
        check(*checker);
        EXPECT_EQ(checker->getStatus(), c.status);
        EXPECT_EQ(checker->getLatestVersion(), c.latestVersion);
        EXPECT_EQ(checker->getUpdateUrl(), c.updateUrl);
    }
}

// Before the first check the checker must already give usable answers: no update, an empty version
// and an address that can be opened. Making it must not send a request.
TEST_F(VersionCheckerServerTest, StartsAtUpToDateWithTheProductPage)
{
    auto checker = makeChecker();
    EXPECT_EQ(checker->getStatus(), Status::upToDate);
    EXPECT_EQ(checker->getLatestVersion(), "");
    EXPECT_EQ(checker->getUpdateUrl(), productPage());
    EXPECT_FALSE(checker->isCheckRunning());
    EXPECT_EQ(server.getRequestCount(), 0);
}

TEST_F(VersionCheckerServerTest, FollowsRedirectsUpToFive)
{
    HttpResponse moved = document("", 302);
    moved.extraHeaders = "Location: /hop1\r\n";
    serve(moved);
    // Chains /hop1 to /hop5, each pointing to the next. The document then takes the place of the
    // redirect at /hop5, so the chain has five redirects and, with the first address, six
    // requests.
    for (int hop = 1; hop <= 5; ++hop)
    {
        HttpResponse next = document("", 302);
        next.extraHeaders = "Location: /hop" + std::to_string(hop + 1) + "\r\n";
        server.respond("/hop" + std::to_string(hop), next);
    }
    server.respond("/hop5", document(R"({"latest_version":"1.1.0"})"));

    auto checker = makeChecker();
    check(*checker);
    EXPECT_EQ(checker->getStatus(), Status::updateAvailable);
    EXPECT_EQ(server.getRequestCount(), 6);

    // A sixth hop is one too many: a failure, so the outcome stays.
    HttpResponse sixth = document("", 302);
    // Now /hop5 points on to a document that requires an update. Following this sixth redirect
    // would turn the status into updateRequired.
    sixth.extraHeaders = "Location: /hop6\r\n";
    server.respond("/hop5", sixth);
    server.respond("/hop6", document(R"({"min_version":"9.0.0"})"));
    check(*checker);
    EXPECT_EQ(checker->getStatus(), Status::updateAvailable);
}

TEST_F(VersionCheckerServerTest, NotifiesOnlyWhenTheStatusChanges)
{
    auto checker = makeChecker();
    RecordingListener listener;
    checker->addListener(&listener);

    serve(document(R"({"latest_version":"1.0.1"})"));
    check(*checker);
    // The second check brings the same status, so the listener must still have heard only one
    // call.
    check(*checker);
    EXPECT_EQ(listener.received, std::vector<Status>{Status::updateAvailable});

    // A newer announcement with the same status updates the version but tells nobody.
    serve(document(R"({"latest_version":"1.0.2"})"));
    check(*checker);
    EXPECT_EQ(checker->getLatestVersion(), "1.0.2");
    EXPECT_EQ(listener.received, std::vector<Status>{Status::updateAvailable});

    // A failure changes nothing and tells nobody.
    serve(document("", 500));
    check(*checker);
    EXPECT_EQ(listener.received, std::vector<Status>{Status::updateAvailable});

    serve(document(R"({"latest_version":"1.0.0"})"));
    check(*checker);
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(listener.received, (std::vector<Status>{Status::updateAvailable, Status::upToDate}));
    // The listener was declared after the checker and is destroyed first, so it has to be taken
    // off the list before the test ends.
    checker->removeListener(&listener);
}

TEST_F(VersionCheckerServerTest, AListenerAddedTwiceIsToldOnce)
{
    auto checker = makeChecker();
    RecordingListener twice, removed;
    checker->addListener(&twice);
    checker->addListener(&twice);
    checker->addListener(&removed);
    checker->removeListener(&removed);

    serve(document(R"({"min_version":"1.0.1"})"));
    check(*checker);
    EXPECT_EQ(twice.received, std::vector<Status>{Status::updateRequired});
    EXPECT_TRUE(removed.received.empty());
    checker->removeListener(&twice);
}

// Two plug-in instances reach the one checker: its creation starts the one request, and a
// second caller while it runs starts none.
TEST_F(VersionCheckerServerTest, TwoUsersShareOneRequest)
{
    HttpResponse slow = document(R"({"latest_version":"1.0.1"})");
    // The delay keeps the first request open while both listeners are added and further checks are
    // asked for.
    slow.delayMs = 300;
    serve(slow);

    // With true the constructor itself starts the check. The listeners added next still hear of
    // the result, because it is handled only once the message loop runs in finishCheck.
    VersionChecker checker(server.getBaseUrl(), true, testTimeOutMs);
    RecordingListener firstEditor, secondEditor;
    checker.addListener(&firstEditor);
    checker.addListener(&secondEditor);
    EXPECT_TRUE(checker.isCheckRunning());
    checker.checkNow();
    checker.checkNow();
    ASSERT_TRUE(finishCheck(checker));

    EXPECT_EQ(server.getRequestCount(), 1);
    EXPECT_EQ(firstEditor.received, std::vector<Status>{Status::updateAvailable});
    EXPECT_EQ(secondEditor.received, std::vector<Status>{Status::updateAvailable});

    // Once it has ended, a new check is a new request.
    check(checker);
    // Shows that the calls made during the first check were dropped and not queued: only the new
    // check adds a request.
    EXPECT_EQ(server.getRequestCount(), 2);
    checker.removeListener(&firstEditor);
    checker.removeListener(&secondEditor);
}

TEST_F(VersionCheckerServerTest, ASilentServerEndsInTheTimeOutWithoutBlockingTheCaller)
{
    auto checker = makeChecker();
    serve(document(R"({"latest_version":"1.0.1"})"));
    // Gives the checker an outcome to keep and makes the first request, which is why the wait
    // below is for a count of 2.
    check(*checker);

    HttpResponse silent;
    silent.silent = true;
    serve(silent);
    checker->checkNow();
    // checkNow has returned while the server has not said a word.
    ASSERT_TRUE(server.waitForRequestCount(2, 5000));
    EXPECT_TRUE(checker->isCheckRunning());

    ASSERT_TRUE(finishCheck(*checker));
    // The checker must close the connection when the time runs out, not merely stop waiting for
    // it.
    EXPECT_EQ(server.getHangUpCount(), 1);
    EXPECT_EQ(checker->getStatus(), Status::updateAvailable);
    EXPECT_EQ(checker->getLatestVersion(), "1.0.1");
}

TEST_F(VersionCheckerServerTest, ABodyShorterThanAnnouncedFailsAndKeepsTheStatus)
{
    auto checker = makeChecker();
    serve(document(R"({"latest_version":"1.0.1"})"));
    check(*checker);

    // Announces more than it sends before it closes.
    HttpResponse truncated = document(R"({"min_version":"9.0.0"})");
    // Turns off the correct length header so that only the false one below goes out. The body is
    // 23 bytes of complete, valid JSON against 500 announced, so nothing but the missing bytes can
    // make the check fail.
    truncated.announceLength = false;
    truncated.extraHeaders = "Content-Length: 500\r\n";
    serve(truncated);
    check(*checker);
    EXPECT_EQ(checker->getStatus(), Status::updateAvailable);
}

// A server that keeps sending, slowly enough to take minutes but fast enough for curl's
// own low-speed limit, still ends in the time-out.
TEST_F(VersionCheckerServerTest, ATricklingServerEndsInTheTimeOutToo)
{
    auto checker = makeChecker();
    serve(document(R"({"latest_version":"1.0.1"})"));
    check(*checker);

    // About 320 bytes a second of a valid document that would take some seconds in all.
    HttpResponse trickling =
        document(R"({"min_version":"9.0.0","padding":")" + std::string(2000, 'x') + "\"}");
    // The body has 2036 bytes and would take over 6 seconds at that speed: longer than the 1000 ms
    // time-out but shorter than the 8000 ms finishCheck waits. If the time-out covered only pauses
    // between bytes, the whole document would arrive and the status would become updateRequired.
    trickling.trickleIntervalMs = 50;
    serve(trickling);
    check(*checker);
    EXPECT_EQ(checker->getStatus(), Status::updateAvailable);
}

// Unloading the plug-in while a request hangs: the checker cuts the request short instead
// of leaving a thread inside the library, and the late outcome is never delivered.
TEST_F(VersionCheckerServerTest, DestroyingTheCheckerCutsItsRequestShort)
{
    HttpResponse silent;
    silent.silent = true;
    serve(silent);

    // Declared before the checker and never removed from it, so it must outlive the checker.
    RecordingListener listener;
    auto checker = std::make_unique<VersionChecker>(server.getBaseUrl(), false); // the product's 10 s
    checker->addListener(&listener);
    checker->checkNow();
    ASSERT_TRUE(server.waitForRequestCount(1, 5000));
    // The request has reached the server by now, so the checker is destroyed in the middle of it.
    // The hang-up must follow within 3 seconds, well before the 10-second time-out could cause it.
    checker.reset();

    EXPECT_TRUE(server.waitForHangUpCount(1, 3000));
    // Gives a callback that was still queued the chance to run, so that the empty list below means
    // something.
    pumpMessages(50);
    EXPECT_TRUE(listener.received.empty());
}

// Certificate verification stays on: a server whose certificate no authority signed is
// refused, although it serves a valid document to a client that trusts it.
TEST(VersionCheckerHttps, RefusesAServerWithAnUntrustedCertificate)
{
    SelfSignedHttpsServer server(R"({"min_version":"9.0.0"})");
    ASSERT_TRUE(server.isReady()) << "needs the openssl tool";
    // Proves first that the server works and its certificate is otherwise valid; without this, a
    // server that is simply broken would let the test pass.
    ASSERT_TRUE(server.fetchTrustingTheCertificate().contains("9.0.0"));

    VersionChecker checker(server.getBaseUrl(), false, testTimeOutMs);
    checker.checkNow();
    ASSERT_TRUE(finishCheck(checker));
    // The starting state is unchanged. Had the connection been accepted, the minimum of 9.0.0
    // would give updateRequired.
    EXPECT_EQ(checker.getStatus(), Status::upToDate);
    EXPECT_EQ(checker.getLatestVersion(), "");
}

// JUCE's JSON reader takes whatever follows a '-' as a digit (and overflows on the digits
// after it) and recurses once per level, so the grammar is checked first.
TEST(VersionDocument, OnlyTextOfTheJsonGrammarIsRead)
{
    struct Case
    {
        const char* text;
        bool readable;
    };
    // A readable text is exactly one JSON value, of any type, with white space around it allowed.
    // Refused are loose number forms (01, 1., .5, +1), trailing commas, single quotes, a raw tab
    // in a string, unknown escapes and anything after the value.
    const Case cases[] = {
        {R"({"latest_version":"1.2.0","min_version":"1.0.0","update_url":"https://x.example/"})", true},
        {R"( {"n": -0.5e+3, "list": [1, 2.25, true, false, null], "s": "\u00e9\n"} )", true},
        {"null", true},
        {"[]", true},
        {R"({"n": -x123456789012345678})", false},
        {R"({"n": -})", false},
        {R"({"n": 01})", false},
        {R"({"n": 1.})", false},
        {R"({"n": .5})", false},
        {R"({"n": 1e})", false},
        {R"({"n": +1})", false},
        {R"({"n": NaN})", false},
        {R"({"a": 1,})", false},
        {R"([1, 2,])", false},
        {R"({"a" 1})", false},
        {R"({'a': 1})", false},
        {R"({"a": "tab	inside"})", false},
        {R"({"a": "\x"})", false},
        {R"({"a": 1} trailing)", false},
        {R"({"a": 1}{"b": 2})", false},
        {R"({"a": [1, 2})", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionChecker::readVersionDocument(c.text, std::strlen(c.text)).has_value(), c.readable)
            << c.text;

    const auto nested = [](int depth)
    { return std::string((size_t)depth, '[') + std::string((size_t)depth, ']'); };
    // 32 opening and 32 closing brackets make the 64 bytes. The temporary string lives until the
    // call has returned, so its data stays valid.
    EXPECT_TRUE(VersionChecker::readVersionDocument(nested(32).data(), 64).has_value());
    const auto deep = nested(100000);
    // A reader that recursed once for each of these 100000 levels could run out of stack, so the
    // depth must be refused before such a reader sees the text.
    EXPECT_FALSE(VersionChecker::readVersionDocument(deep.data(), deep.size()).has_value());
}

// Redirects are followed one by one and each is checked: never from https to plain http,
// never to another scheme.
TEST(VersionCheckerRedirects, OnlyWebAddressesOfTheSameOrAStrongerSchemeAreFollowed)
{
    struct Case
    {
        const char* from;
        const char* location;
        const char* followed; // empty: refused
    };
    // A relative location replaces the last part of the path and drops the old query: r.json seen
    // from /v/q.json?x=1 gives /v/r.json. One that starts with // keeps the scheme and changes the
    // host. Moving from http to https is allowed, the other way is refused in either letter case,
    // and so are user information in the address and an empty location.
    const Case cases[] = {
        {"https://a.example/v/q.json", "https://b.example/q.json", "https://b.example/q.json"},
        {"https://a.example/v/q.json", "/w/q.json", "https://a.example/w/q.json"},
        {"https://a.example/v/q.json", "q2.json", "https://a.example/v/q2.json"},
        {"https://a.example/v/q.json?x=1", "r.json", "https://a.example/v/r.json"},
        {"https://a.example/v/q.json", "//c.example/q.json", "https://c.example/q.json"},
        {"http://127.0.0.1:8080/q.json", "http://127.0.0.1:8080/r.json", "http://127.0.0.1:8080/r.json"},
        {"http://127.0.0.1:8080/q.json", "https://a.example/q.json", "https://a.example/q.json"},
        {"https://a.example/v/q.json", "http://a.example/q.json", ""},
        {"https://a.example/v/q.json", "HTTP://a.example/q.json", ""},
        {"https://a.example/v/q.json", "file:///etc/passwd", ""},
        {"https://a.example/v/q.json", "ftp://a.example/q.json", ""},
        {"https://a.example/v/q.json", "https://user@b.example/", ""},
        {"https://a.example/v/q.json", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionChecker::resolveRedirect(c.from, c.location), juce::String(c.followed))
            << c.from << " -> " << c.location;
}

TEST_F(VersionCheckerServerTest, ARedirectToAnotherSchemeIsNotFollowed)
{
    serve(document(R"({"latest_version":"1.1.0"})"));
    auto checker = makeChecker();
    check(*checker);
    ASSERT_EQ(checker->getStatus(), Status::updateAvailable);

    HttpResponse moved = document("", 302);
    moved.extraHeaders = "Location: ftp://127.0.0.1/version/quellora.json\r\n";
    serve(moved);
    check(*checker);
    EXPECT_EQ(checker->getStatus(), Status::updateAvailable) << "a failed check keeps the outcome";
    // One request for each of the two checks: the refused redirect fails the check and is not
    // retried.
    EXPECT_EQ(server.getRequestCount(), 2);
}

// Only the plug-in and the standalone app start checking; a checker that was made without
// starting asks nothing, and starting twice makes one request.
TEST_F(VersionCheckerServerTest, ChecksOnlyOnceStartedAndStartsOnce)
{
    serve(document(R"({"latest_version":"1.1.0"})"));
    auto checker = makeChecker();
    // Pumps for a while before counting, so that a start put off to the message loop would show
    // up.
    pumpMessages(200);
    EXPECT_EQ(server.getRequestCount(), 0);

    checker->startDailyChecks();
    checker->startDailyChecks();
    ASSERT_TRUE(finishCheck(*checker));
    // Pumps again after the check has ended, so that a second request left queued by the repeated
    // start would still be counted.
    pumpMessages(200);
    EXPECT_EQ(server.getRequestCount(), 1);
    EXPECT_EQ(checker->getStatus(), Status::updateAvailable);
}
