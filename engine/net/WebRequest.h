// engine::net::WebRequest — one HTTP GET (or POST), driven by the frame loop without threads or blocking
// waits.
//
//   auto request = net::WebRequest::Get({.url = base + "/json/", .headers = {{"Accept",
//   "application/json"}}});
//   ...  each frame: net::Poll();  then  if (request->IsDone()) use request->Result(), Body(), Error().
//
// Every request shares one transfer pool, advanced by Poll() (the engine calls it once per frame).
// TLS peers are always verified; only http and https addresses are fetched, redirects included.
// A request that nobody holds any more is cancelled: dropping the last shared_ptr aborts the transfer.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/tasks/Task.h"

namespace engine::net {

enum class ResultKind {
    Pending,      // still in flight
    Success,      // a 2xx answer
    NetworkError, // no usable answer: refused, timed out, aborted, disabled, body too large, bad address...
    HttpError,    // an answer outside 2xx (with redirects off, a 3xx too)
};

const char* ResultKindName(ResultKind kind); // "Pending", "Success", "NetworkError", "HttpError"

struct RequestDef {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers; // sent in this order, after the transport's own
    int timeoutSeconds = 10;                                  // whole transfer, connecting included; 0 = none
    int redirectLimit = 5;              // 0: a 3xx answer is an HttpError with its status
    std::size_t maxBodyBytes = 1 << 20; // a longer body is a NetworkError "body too large"
    bool post = false;                  // set by Post: the request is a POST of `postBody`
    std::string postBody;               // sent as it stands (may be empty)
};

class WebRequest {
public:
    // ---- starting -----------------------------------------------------------------------------
    // Starts at once. With the network disabled the request is already done (NetworkError
    // "network disabled") when this returns; it never touches the network.
    static std::shared_ptr<WebRequest> Get(RequestDef def);
    static std::shared_ptr<WebRequest> Post(RequestDef def); // the same, as a POST of def.postBody

    ~WebRequest(); // an unfinished transfer is cancelled
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // ---- outcome (stable once IsDone) ----------------------------------------------------------
    bool IsDone() const;
    ResultKind Result() const;
    long Status() const;             // HTTP status of the last answer, 0 when none came
    const std::string& Body() const; // bytes as received (empty after "body too large")
    const std::string&
    Error() const;                  // NetworkError: the transport's text; HttpError: "HTTP/1.1 404 Not Found"
    const std::string& Url() const; // the address as requested
    const RequestDef& Definition() const;

    // ---- control ------------------------------------------------------------------------------
    void Abort(); // an unfinished request ends as NetworkError "aborted"; a finished one is left alone

    struct Impl;

private:
    explicit WebRequest(RequestDef def);
    std::unique_ptr<Impl> _impl;
};

// ---- the transfer pool ----------------------------------------------------------------------------
// Waits in a frame task until `request` is done: `co_await engine::net::Await(request);`
// Prefer it to a lambda written inside the co_await: GCC 12 destroys a capturing lambda temporary of a
// co_await expression twice, which releases a captured shared_ptr once too often.
WaitAwaiter Await(const std::shared_ptr<WebRequest>& request);

void Poll();           // advances every transfer once and finishes the completed ones; never blocks
void SetEnabled(bool); // false: every later Get fails at once; requests already in flight go on
bool IsEnabled();
int ActiveCount(); // requests still in flight
void Shutdown();   // aborts every request in flight and releases the pool (a later Get builds a new one)

} // namespace engine::net
