/*
 * Runs the HTTP client against a small server in the test process and checks outcome, status, body
 * and error text. A request makes progress only while Poll is called, so the helpers here poll
 * until it is done or for a fixed time. The fixture starts with a running server and captures the
 * log; after each test it shuts down the shared request pool and switches the network back on. The
 * tests go through redirects, time-outs, size limits, headers, cancelling and restarting the pool.
 */
#include "engine/net/WebRequest.h"
#include "engine/core/Log.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using namespace engine::net;
using test::FakeAnswer;
using test::FakeHttpServer;

// Polls the way the frame loop does; the bound turns a request that never ends into a failure, not a hang.
bool Drive(const WebRequest& request, double seconds = 5) {
    // Uses the steady clock, so a change of the system time can neither shorten nor stretch the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
        Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return request.IsDone();
}

// Polls for a while whatever happens, so a request that should stay quiet has the chance not to.
void PollFor(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Binds to port 0, which lets the system pick a free port, reads the choice back with getsockname
// and closes the socket again. Nothing listens on that port afterwards, so a connection to it is
// refused.
int UnusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The pool, the switch for the network and the list of log sinks belong to the program, not to
// this object, so what a test changes in them has to be undone in TearDown.
class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal check, so the test body does not run against a server that failed to start.
        ASSERT_TRUE(server.IsRunning());
        engine::Log::AddSink(log);
    }
    // Runs before the members are destroyed, so requests still pending are ended while the server
    // exists. The network is switched on again because one test switches it off and would affect
    // those after it.
    void TearDown() override {
        Shutdown();
        SetEnabled(true);
        engine::Log::RemoveSink(log);
    }

    // Overwrites the url in def with the server's address plus path and keeps the other settings.
    // It returns the request even if no outcome came in time, since the failed check does not
    // leave the function.
    std::shared_ptr<WebRequest> Fetch(std::string path, RequestDef def = {}) {
        def.url = server.BaseUrl() + path;
        auto request = WebRequest::Get(std::move(def));
        EXPECT_TRUE(Drive(*request)) << "no outcome for " << path;
        return request;
    }

    FakeHttpServer server;
    std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
};

// The answer is registered for the path alone, so the query has to reach the server without being
// part of the match. The body holds characters outside ASCII, which have to come back unchanged.
TEST_F(WebRequestTest, SuccessKeepsBodyStatusAndQuery) {
    server.Answer("/json/", 200, R"({"city":"北京","status":"success"})");
    auto request = Fetch("/json/?lang=zh-CN&fields=city,status");

    EXPECT_EQ(request->Result(), ResultKind::Success);
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Body(), R"({"city":"北京","status":"success"})");
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Url(), server.BaseUrl() + "/json/?lang=zh-CN&fields=city,status");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].query, "lang=zh-CN&fields=city,status");
    // A finished request no longer counts as active, even while the test still holds it.
    EXPECT_EQ(ActiveCount(), 0);
}

TEST_F(WebRequestTest, PostSendsItsBodyAndAnEmptyOneAsLengthZero) {
    server.Answer("/json", 200, R"({"city":"北京"})");
    for (std::string body : {"", "ip=1.2.3.4"}) {
        // Makes the first recorded request the one of this round.
        server.ClearRequests();
        auto request = WebRequest::Post({.url = server.BaseUrl() + "/json", .postBody = body});
        ASSERT_TRUE(Drive(*request));
        EXPECT_EQ(request->Result(), ResultKind::Success);
        EXPECT_EQ(request->Body(), R"({"city":"北京"})");
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].method, "POST");
        // An empty body has to be announced as "0", not left without a length.
        EXPECT_EQ(server.Requests()[0].Header("Content-Length"), std::to_string(body.size()));
    }
}

struct HttpErrorCase {
    int status;
    const char* text;
};

class WebRequestHttpErrorTest : public WebRequestTest, public ::testing::WithParamInterface<HttpErrorCase> {};

// An answer with an error status is still an answer: it counts as HttpError, not NetworkError, and
// its status line serves as the error text.
TEST_P(WebRequestHttpErrorTest, NonSuccessStatusIsHttpErrorWithStatusLine) {
    server.Answer("/a", GetParam().status, R"({"message":"no"})");
    auto request = Fetch("/a");

    EXPECT_EQ(request->Result(), ResultKind::HttpError);
    EXPECT_EQ(request->Status(), GetParam().status);
    EXPECT_EQ(request->Error(), GetParam().text);
    EXPECT_EQ(request->Body(), R"({"message":"no"})") << "the body of an error answer is still readable";
}

INSTANTIATE_TEST_SUITE_P(Statuses, WebRequestHttpErrorTest,
                         ::testing::Values(HttpErrorCase{404, "HTTP/1.1 404 Not Found"},
                                           HttpErrorCase{500, "HTTP/1.1 500 Internal Server Error"},
                                           HttpErrorCase{429, "HTTP/1.1 429 Too Many Requests"}));

// Describes a chain of redirects and what is left of it under a given limit. With the limit 0 the
// redirect itself is the final answer and gives HttpError; a chain that runs past a higher limit
// gives NetworkError.
struct RedirectCase {
    const char* name;
    int hops; // /r1 -> /r2 -> ... -> /end
    int redirectLimit;
    ResultKind result;
    long status;
    bool reachesEnd;
};

class WebRequestRedirectTest : public WebRequestTest, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(WebRequestRedirectTest, FollowsUpToTheLimit) {
    const RedirectCase& c = GetParam();
    // With 2 hops this sets up /r1 to /r2 and /r2 to /end; the last hop always leads to /end.
    for (int i = 1; i <= c.hops; ++i)
        server.Redirect("/r" + std::to_string(i), i == c.hops ? "/end" : "/r" + std::to_string(i + 1));
    server.Answer("/end", 200, "arrived");

    RequestDef def;
    def.redirectLimit = c.redirectLimit;
    auto request = Fetch("/r1", def);

    EXPECT_EQ(request->Result(), c.result) << request->Error();
    // A chain that was cut off keeps the status of the last redirect, so 3 hops with a limit of 2
    // report 302.
    EXPECT_EQ(request->Status(), c.status);
    // Asks the server, not the request, whether the end of the chain was reached.
    EXPECT_EQ(server.RequestCount("/end"), c.reachesEnd ? 1 : 0);
    if (c.result == ResultKind::Success)
        EXPECT_EQ(request->Body(), "arrived");
    else
        EXPECT_FALSE(request->Error().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Chains, WebRequestRedirectTest,
    ::testing::Values(RedirectCase{"Followed", 1, 5, ResultKind::Success, 200, true},
                      RedirectCase{"ExactlyAtLimit", 2, 2, ResultKind::Success, 200, true},
                      RedirectCase{"LimitZeroIsHttpError", 1, 0, ResultKind::HttpError, 302, false},
                      RedirectCase{"OverTheLimit", 3, 2, ResultKind::NetworkError, 302, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebRequestTest, RedirectWithLimitZeroReportsTheRedirectStatusLine) {
    server.Redirect("/moved", "/elsewhere", 301);
    RequestDef def;
    def.redirectLimit = 0;
    auto request = Fetch("/moved", def);
    EXPECT_EQ(request->Error(), "HTTP/1.1 301 Moved Permanently");
}

// The limit on protocols has to hold for the target of a redirect too, not only for the address
// first given.
TEST_F(WebRequestTest, RedirectToAnotherProtocolIsRefused) {
    server.Redirect("/sneaky", "file:///etc/passwd");
    auto request = Fetch("/sneaky");
    EXPECT_EQ(request->Result(), ResultKind::NetworkError);
    EXPECT_EQ(request->Body(), "");
}

TEST_F(WebRequestTest, OnlyHttpAddressesAreFetched) {
    for (std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "", "not a url"}) {
        // Does not use Fetch, which would put the server's address in front and make these valid.
        auto request = WebRequest::Get({.url = url});
        ASSERT_TRUE(Drive(*request)) << url;
        EXPECT_EQ(request->Result(), ResultKind::NetworkError) << url;
        EXPECT_FALSE(request->Error().empty()) << url;
        EXPECT_EQ(request->Body(), "") << url;
    }
}

// Covers a service that never answers and one that starts its body and then stops, so receiving a
// part must not lift the time limit.
TEST_F(WebRequestTest, TimeOutCutsOffAServiceThatNeverFinishes) {
    FakeAnswer stalled;
    stalled.body = std::string(1000, 'x');
    stalled.stallAfter = 10;
    server.Serve("/stall", stalled);
    server.Hang("/hang");

    for (const char* path : {"/hang", "/stall"}) {
        RequestDef def;
        def.timeoutSeconds = 1;
        const auto started = std::chrono::steady_clock::now();
        auto request = Fetch(path, def);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        EXPECT_EQ(request->Result(), ResultKind::NetworkError) << path;
        EXPECT_FALSE(request->Error().empty()) << path;
        // The time-out is 1 second, and 0.9 leaves some room for the clock. The upper bound comes
        // from Drive, which gives up after 5 seconds.
        EXPECT_GE(took, 0.9) << path << ": gave up before its time-out";
        // A time-out must not lead to a second attempt.
        EXPECT_EQ(server.RequestCount(path), 1);
    }
    EXPECT_EQ(ActiveCount(), 0);
}

TEST_F(WebRequestTest, SlowAnswersInsideTheTimeOutArriveWhileOthersRun) {
    server.AnswerAfter("/slow", 0.3, 200, "slow");
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 6; ++i) {
        RequestDef def;
        def.url = server.BaseUrl() + "/slow?n=" + std::to_string(i);
        def.timeoutSeconds = 3;
        requests.push_back(WebRequest::Get(def));
    }
    // All six are active before anything has been polled. The loop below waits for one at a time,
    // but each Poll serves the whole pool, so the others move on meanwhile.
    EXPECT_EQ(ActiveCount(), 6);
    for (auto& request : requests) {
        ASSERT_TRUE(Drive(*request));
        EXPECT_EQ(request->Result(), ResultKind::Success) << request->Error();
        EXPECT_EQ(request->Body(), "slow");
    }
    EXPECT_EQ(server.RequestCount("/slow"), 6);
}

struct BodyCapCase {
    const char* name;
    std::size_t bodyBytes;
    bool chunked; // no announced length: the cap must hold while the body streams in
    ResultKind result;
};

class WebRequestBodyCapTest : public WebRequestTest, public ::testing::WithParamInterface<BodyCapCase> {};

// The cap is 65536 bytes and is itself allowed: a body of exactly that size arrives whole, one of
// 65537 fails.
TEST_P(WebRequestBodyCapTest, BodyOverTheCapIsAnErrorAndIsNotKept) {
    constexpr std::size_t cap = 64 * 1024;
    const BodyCapCase& c = GetParam();
    FakeAnswer big;
    big.body = std::string(c.bodyBytes, 'b');
    big.chunked = c.chunked;
    server.Serve("/big", big);

    RequestDef def;
    def.maxBodyBytes = cap;
    auto request = Fetch("/big", def);

    EXPECT_EQ(request->Result(), c.result) << request->Error();
    if (c.result == ResultKind::Success) {
        EXPECT_EQ(request->Body().size(), c.bodyBytes);
    } else {
        EXPECT_EQ(request->Error(), "body too large");
        // Looks at the capacity, not the size: the memory set aside for a refused body may not
        // exceed the cap either.
        EXPECT_LE(request->Body().capacity(), cap);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WebRequestBodyCapTest,
    ::testing::Values(BodyCapCase{"AtTheCap", 64 * 1024, false, ResultKind::Success},
                      BodyCapCase{"AtTheCapChunked", 64 * 1024, true, ResultKind::Success},
                      BodyCapCase{"AnnouncedOverTheCap", 8 << 20, false, ResultKind::NetworkError},
                      BodyCapCase{"StreamedOverTheCap", 8 << 20, true, ResultKind::NetworkError},
                      BodyCapCase{"OneByteOver", 64 * 1024 + 1, true, ResultKind::NetworkError}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebRequestTest, DisabledNetworkFailsAtOnceWithoutSending) {
    server.Answer("/json/", 200, "{}");
    SetEnabled(false);
    EXPECT_FALSE(IsEnabled());
    auto request = WebRequest::Get({.url = server.BaseUrl() + "/json/"});

    // Done without a single Poll, so a caller may find the outcome already there when Get returns.
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), ResultKind::NetworkError);
    EXPECT_EQ(request->Error(), "network disabled");
    EXPECT_EQ(ActiveCount(), 0);
    // Gives a request that was wrongly queued the time to reach the server before the count is
    // read.
    PollFor(0.1);
    EXPECT_EQ(server.Requests().size(), 0u);

    SetEnabled(true);
    // Switching the network on again is enough; nothing else has to be set up.
    EXPECT_EQ(Fetch("/json/")->Result(), ResultKind::Success);
}

TEST_F(WebRequestTest, HeadersArriveInTheOrderGiven) {
    server.Answer("/json/", 200, "{}");
    RequestDef def;
    def.headers = {{"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/128.0.0.0 Safari/537.36"},
                   {"Accept-Language", "zh-CN,zh;q=0.9"},
                   {"Accept", "application/json,text/plain,*/*"},
                   {"Content-Type", "application/json;charset=utf-8"},
                   {"X-Empty", ""}};
    Fetch("/json/", def);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& sent = requests[0].headers;
    // Picks the test's own headers out of what arrived, in the order of arrival, because the
    // transport adds some of its own. The comparison then covers order, values and the header with
    // an empty value.
    std::vector<std::pair<std::string, std::string>> ours;
    for (const auto& header : sent)
        for (const auto& wanted : def.headers)
            if (header.first == wanted.first)
                ours.push_back(header);
    EXPECT_EQ(ours, def.headers);
    int accepts = 0;
    for (const auto& header : sent)
        accepts += header.first == "Accept";
    EXPECT_EQ(accepts, 1) << "ours replaces the transport's default Accept";
}

// Three of the five headers are refused: one has a line break in its value, one a space and one a
// colon in its name. The others and the request itself still go out.
TEST_F(WebRequestTest, HeadersThatCouldInjectLinesAreNotSent) {
    server.Answer("/json/", 200, "{}");
    RequestDef def;
    def.headers = {{"X-Before", "1"},
                   {"X-Split", "a\r\nX-Injected: yes"},
                   {"Bad Name", "v"},
                   {"X-Colon:", "v"},
                   {"X-After", "2"}};
    EXPECT_EQ(Fetch("/json/", def)->Result(), ResultKind::Success);

    const auto request = server.Requests().at(0);
    EXPECT_EQ(request.Header("X-Before"), "1");
    EXPECT_EQ(request.Header("X-After"), "2");
    // Would be present if the line break had been passed on and the rest of the value read as a
    // header of its own.
    EXPECT_EQ(request.Header("X-Injected"), "");
    EXPECT_EQ(request.Header("X-Split"), "");
    EXPECT_EQ(request.Header("Bad Name"), "");
    EXPECT_EQ(
        log->Count("[WebRequest] a header with an invalid name or a line break in its value was not sent"),
        3);
}

TEST_F(WebRequestTest, ConnectionRefusedIsANetworkError) {
    RequestDef def;
    def.url = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/json/";
    auto request = WebRequest::Get(def);
    ASSERT_TRUE(Drive(*request));
    EXPECT_EQ(request->Result(), ResultKind::NetworkError);
    // Stays 0 because no HTTP answer ever came.
    EXPECT_EQ(request->Status(), 0);
    EXPECT_FALSE(request->Error().empty());
}

// Abort takes effect at once, without a Poll in between, and does nothing to a request that
// already has its outcome.
TEST_F(WebRequestTest, AbortEndsAPendingRequestAndLeavesAFinishedOneAlone) {
    server.Hang("/hang");
    server.Answer("/ok", 200, "ok");
    auto pending = WebRequest::Get({.url = server.BaseUrl() + "/hang"});
    auto finished = Fetch("/ok");
    PollFor(0.05);

    pending->Abort();
    finished->Abort();
    EXPECT_TRUE(pending->IsDone());
    EXPECT_EQ(pending->Result(), ResultKind::NetworkError);
    EXPECT_EQ(pending->Error(), "aborted");
    EXPECT_EQ(finished->Result(), ResultKind::Success);
    EXPECT_EQ(ActiveCount(), 0);
    // Later polling must not replace the outcome that Abort has set.
    PollFor(0.05);
    EXPECT_EQ(pending->Error(), "aborted");
}

TEST_F(WebRequestTest, DroppedRequestIsCancelled) {
    server.Hang("/hang");
    auto request = WebRequest::Get({.url = server.BaseUrl() + "/hang"});
    PollFor(0.05);
    EXPECT_EQ(ActiveCount(), 1);
    // Lets go of the only reference the test holds. The count drops to 0 at once, which shows that
    // the pool does not keep a request alive.
    request.reset();
    EXPECT_EQ(ActiveCount(), 0);
    PollFor(0.05); // the pool must not touch the freed request
}

TEST_F(WebRequestTest, ShutdownAbortsEverythingAndThePoolComesBack) {
    server.Hang("/hang");
    server.Answer("/ok", 200, "ok");
    auto first = WebRequest::Get({.url = server.BaseUrl() + "/hang"});
    auto second = WebRequest::Get({.url = server.BaseUrl() + "/hang"});
    PollFor(0.05);

    Shutdown();
    EXPECT_EQ(first->Error(), "aborted");
    EXPECT_EQ(second->Error(), "aborted");
    EXPECT_EQ(ActiveCount(), 0);
    Poll(); // harmless without a pool

    // No call is needed to start the pool again; the next request brings it back.
    EXPECT_EQ(Fetch("/ok")->Body(), "ok");
}

// A negative time-out is stored as 0, which means no limit. The answer takes 0.1 seconds, so it
// would be lost if 0 were taken as a time already used up.
TEST_F(WebRequestTest, NegativeTimeOutMeansNone) {
    server.AnswerAfter("/slow", 0.1, 200, "slow");
    RequestDef def;
    def.timeoutSeconds = -3;
    auto request = Fetch("/slow", def);
    EXPECT_EQ(request->Result(), ResultKind::Success);
    EXPECT_EQ(request->Definition().timeoutSeconds, 0);
}

} // namespace
