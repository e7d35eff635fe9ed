// FakeHttpServer — a local stand-in for the outside web services, for tests.
//
//   FakeHttpServer server;
//   server.Answer("/json/", 200, R"({"city":"北京"})");
//   settings.serviceA = server.BaseUrl();            // "http://127.0.0.1:PORT"
//   ... drive the code under test ...
//   EXPECT_EQ(server.RequestCount("/json/"), 1);
//
// Listens on 127.0.0.1 only, on a port the system picks, and answers from a background thread (one
// more per open connection), so the test's own thread stays free to drive frames. Answers are looked
// up by the request's path and query ("/json/?lang=zh-CN") first, then by its path alone; anything
// else gets 404 "not found". Every answer closes its connection. Requests are recorded as they
// arrive, with their headers in the order sent, before any delay or stall.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace test {

// Paths the location tests serve their fake answers under.
inline constexpr const char* PathA = "/A/json/";
inline constexpr const char* PathB = "/B/json/";
inline constexpr const char* PathF = "/F/json";

struct RecordedRequest {
    std::string method;
    std::string target; // path and query, as sent
    std::string path;
    std::string query;                                        // after "?", empty when none
    std::vector<std::pair<std::string, std::string>> headers; // in the order sent

    std::string Header(std::string_view name) const; // first with this name (any case), "" when none
    std::vector<std::string> HeaderNames() const;    // in the order sent
};

struct FakeAnswer {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; // sent after the status line, in order
    double delaySeconds = 0;                                  // before anything is sent
    bool hang = false; // never answers; the connection stays open until the server stops
    std::size_t stallAfter =
        static_cast<std::size_t>(-1); // send the head and this many body bytes, then stall
    bool chunked = false; // no Content-Length: the body goes out in chunks of unknown total length
    std::string reason;   // the status line's reason phrase as sent; empty: the usual one for the status
};

class FakeHttpServer {
public:
    FakeHttpServer();
    ~FakeHttpServer(); // stops: hanging and stalled answers end, their connections close
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    bool IsRunning() const;      // false when the socket could not be opened (already logged to stderr)
    std::string BaseUrl() const; // "http://127.0.0.1:PORT"
    int Port() const;

    // ---- canned answers (a later call for the same key replaces the earlier one) ---------------
    void Answer(std::string path, int status, std::string body, std::string contentType = "application/json");
    void AnswerAfter(std::string path, double delaySeconds, int status, std::string body);
    void Redirect(std::string path, std::string location, int status = 302);
    void Hang(std::string path);
    void Serve(std::string path, FakeAnswer answer);
    // One answer per request in turn; the last one repeats (e.g. two failures, then a success).
    void ServeSequence(std::string path, std::vector<FakeAnswer> answers);

    // ---- what arrived --------------------------------------------------------------------------
    std::vector<RecordedRequest> Requests() const;
    int RequestCount(std::string_view path) const; // by path, any query
    void ClearRequests();

    void Stop(); // idempotent; the destructor calls it

private:
    struct Route {
        std::vector<FakeAnswer> answers;
        std::size_t served = 0;
    };

    void AcceptLoop();
    void HandleConnection(int fd);
    bool WaitFor(double seconds); // false when the server stopped first
    FakeAnswer Lookup(const RecordedRequest& request);

    int _listenFd = -1;
    int _port = 0;
    int _wakePipe[2] = {-1, -1};
    std::thread _acceptThread;

    mutable std::mutex _mutex;
    std::condition_variable _stopped;
    bool _stopping = false;
    std::map<std::string, Route> _routes;
    std::vector<RecordedRequest> _requests;
    std::vector<int> _openFds;
    std::vector<std::thread> _connections;
};

} // namespace test
