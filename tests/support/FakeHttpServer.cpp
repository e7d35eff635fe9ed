/*
 * Runs a small HTTP server on the loopback address, so tests can script answers and look at the
 * requests that came in. An accept thread hands each connection to a thread of its own, which
 * reads one request head, records it, looks up the scripted answer and sends it, possibly late, in
 * chunks, cut short or not at all. Routes, requests, open descriptors and the stop flag are shared
 * under one mutex. Stop wakes blocked threads through a pipe, a condition variable and socket
 * shutdowns, then joins them before closing the descriptors.
 */
#include "support/FakeHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace test {

namespace {

// Checked before each read, so a head can exceed it by up to one 4096-byte buffer before the
// connection is dropped.
constexpr std::size_t MaxHeadBytes = 64 * 1024;
// The largest piece of a chunked body: 40000 bytes go out as 16384, 16384 and 7232.
constexpr std::size_t ChunkBytes = 16 * 1024;

constexpr std::pair<int, const char*> ReasonPhrases[] = {
    {200, "OK"},
    {201, "Created"},
    {204, "No Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {429, "Too Many Requests"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
};

// Falls back to a neutral word, so a status outside the table still gives a well-formed status
// line.
const char* ReasonPhrase(int status) {
    for (const auto& [code, phrase] : ReasonPhrases)
        if (code == status)
            return phrase;
    return "Status";
}

std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return std::string(s);
}

// send may take only part of the data, so the loop goes on with the rest. MSG_NOSIGNAL turns a
// write to a closed connection into an error; without it SIGPIPE would end the whole test process.
bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// "GET /a?b HTTP/1.1" and the header lines; false for anything that is not a request head.
bool ParseHead(const std::string& head, RecordedRequest& request) {
    std::size_t lineEnd = head.find("\r\n");
    std::string_view line = std::string_view(head).substr(0, lineEnd);
    // The target lies between the first and the last space. In "GET /a?b HTTP/1.1" these are at 3
    // and 8, which gives "/a?b". A line with a single space finds the same one twice and is
    // refused.
    std::size_t sp1 = line.find(' ');
    std::size_t sp2 = line.rfind(' ');
    if (sp1 == std::string_view::npos || sp2 == sp1)
        return false;
    request.method = std::string(line.substr(0, sp1));
    request.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
    // "/a?b" splits into path "/a" and query "b". Without a question mark the path is the whole
    // target and the query is empty.
    std::size_t question = request.target.find('?');
    request.path = request.target.substr(0, question);
    request.query = question == std::string::npos ? "" : request.target.substr(question + 1);
    while (lineEnd != std::string::npos) {
        std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        // The head still ends in the line break of its last header, so the final round starts
        // exactly at the end of the string, gets an empty view and stops.
        std::string_view header =
            std::string_view(head).substr(start, lineEnd == std::string::npos ? head.npos : lineEnd - start);
        if (header.empty())
            break;
        std::size_t colon = header.find(':');
        if (colon == std::string_view::npos)
            continue;
        request.headers.emplace_back(Trim(header.substr(0, colon)), Trim(header.substr(colon + 1)));
    }
    return true;
}

} // namespace

// Ignores case and returns the first match. A missing header and an empty one both give "", so a
// test that must tell them apart needs HeaderNames.
std::string RecordedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    return "";
}

// Keeps the order, spelling and repeats as they arrived.
std::vector<std::string> RecordedRequest::HeaderNames() const {
    std::vector<std::string> names;
    for (const auto& header : headers)
        names.push_back(header.first);
    return names;
}

FakeHttpServer::FakeHttpServer() {
    _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listenFd < 0 || ::pipe2(_wakePipe, O_CLOEXEC) != 0) {
        std::perror("FakeHttpServer: socket");
        return;
    }
    int on = 1;
    ::setsockopt(_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers in parallel tests do not collide;
    // getsockname then tells which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listenFd, 64) != 0 ||
        ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("FakeHttpServer: bind");
        ::close(_listenFd);
        // Marks the server as not running, which also makes Stop return early, as there is no
        // thread to join.
        _listenFd = -1;
        return;
    }
    _port = ntohs(address.sin_port);
    // Started last, because the thread uses the listening socket and the wake pipe as soon as it
    // runs.
    _acceptThread = std::thread([this] { AcceptLoop(); });
}

FakeHttpServer::~FakeHttpServer() {
    Stop();
}

bool FakeHttpServer::IsRunning() const {
    std::lock_guard lock(_mutex);
    return _listenFd >= 0 && !_stopping;
}

std::string FakeHttpServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}
int FakeHttpServer::Port() const {
    return _port;
}

void FakeHttpServer::Answer(std::string path, int status, std::string body, std::string contentType) {
    FakeAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.headers = {{"Content-Type", std::move(contentType)}};
    Serve(std::move(path), std::move(answer));
}

void FakeHttpServer::AnswerAfter(std::string path, double delaySeconds, int status, std::string body) {
    FakeAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.headers = {{"Content-Type", "application/json"}};
    answer.delaySeconds = delaySeconds;
    Serve(std::move(path), std::move(answer));
}

void FakeHttpServer::Redirect(std::string path, std::string location, int status) {
    FakeAnswer answer;
    answer.status = status;
    answer.headers = {{"Location", std::move(location)}};
    Serve(std::move(path), std::move(answer));
}

// The request is still read and recorded; the client just gets no answer until the server stops,
// which suits timeout and cancel tests.
void FakeHttpServer::Hang(std::string path) {
    FakeAnswer answer;
    answer.hang = true;
    Serve(std::move(path), std::move(answer));
}

void FakeHttpServer::Serve(std::string path, FakeAnswer answer) {
    ServeSequence(std::move(path), {std::move(answer)});
}

// Lookup relies on a route having at least one answer, since it computes size() - 1, so an empty
// list is ignored. Registering a path again replaces its answers and starts counting from the
// first.
void FakeHttpServer::ServeSequence(std::string path, std::vector<FakeAnswer> answers) {
    if (answers.empty())
        return;
    std::lock_guard lock(_mutex);
    _routes[std::move(path)] = Route{std::move(answers), 0};
}

// Returns a copy taken under the lock, so the caller can go through it while connections are still
// adding requests.
std::vector<RecordedRequest> FakeHttpServer::Requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

// Compares the path without its query, so "/a?x=1" and "/a?x=2" both count for "/a".
int FakeHttpServer::RequestCount(std::string_view path) const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(std::count_if(_requests.begin(), _requests.end(),
                                          [&](const RecordedRequest& r) { return r.path == path; }));
}

void FakeHttpServer::ClearRequests() {
    std::lock_guard lock(_mutex);
    _requests.clear();
}

// The order matters: set the flag, wake everyone, join the accept thread, then join the
// connections. The mutex is free during the joins, because connection threads need it to finish. A
// repeated call returns at once, so the destructor may follow an explicit Stop.
void FakeHttpServer::Stop() {
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(_mutex);
        if (_stopping || _listenFd < 0)
            return;
        _stopping = true;
        // Unblocks connections stuck sending to a client that no longer reads.
        for (int fd : _openFds)
            ::shutdown(fd, SHUT_RDWR);
    }
    _stopped.notify_all();
    // The byte is never read back, so the pipe stays readable and wakes the accept loop and each
    // connection polling it, however many there are.
    char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(_wakePipe[1], &byte, 1);
    if (_acceptThread.joinable())
        _acceptThread.join();
    {
        // The accept thread has ended by now, so no connection can be added after the swap.
        std::lock_guard lock(_mutex);
        connections.swap(_connections);
    }
    for (auto& thread : connections)
        thread.join();
    ::close(_listenFd);
    ::close(_wakePipe[0]);
    ::close(_wakePipe[1]);
}

void FakeHttpServer::AcceptLoop() {
    while (true) {
        pollfd fds[2] = {{_listenFd, POLLIN, 0}, {_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // The flag check and the registration share one lock. Either Stop sees the new descriptor
        // in the list and shuts it down, or this loop sees the flag and closes it itself.
        std::lock_guard lock(_mutex);
        if (_stopping) {
            ::close(fd);
            return;
        }
        _openFds.push_back(fd);
        _connections.emplace_back([this, fd] { HandleConnection(fd); });
    }
}

// A negative time waits until Stop. The result is false once the server is stopping, which tells
// the caller to give up. The predicate covers spurious wake-ups and a stop that came before the
// wait.
bool FakeHttpServer::WaitFor(double seconds) {
    std::unique_lock lock(_mutex);
    if (seconds < 0)
        _stopped.wait(lock, [this] { return _stopping; });
    else
        _stopped.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return _stopping; });
    return !_stopping;
}

FakeAnswer FakeHttpServer::Lookup(const RecordedRequest& request) {
    std::lock_guard lock(_mutex);
    // The full target is tried first, so a route for "/a?b" wins over one for "/a", which then
    // serves the other queries.
    auto route = _routes.find(request.target);
    if (route == _routes.end())
        route = _routes.find(request.path);
    if (route == _routes.end()) {
        FakeAnswer notFound;
        notFound.status = 404;
        notFound.body = "not found";
        notFound.headers = {{"Content-Type", "text/plain"}};
        return notFound;
    }
    Route& r = route->second;
    // The last answer repeats: with two answers, requests get the first, the second, the second
    // and so on. Counting under the lock gives parallel requests successive answers, and the
    // returned copy stays valid if the route is replaced while it is being sent.
    return r.answers[std::min(r.served++, r.answers.size() - 1)];
}

// Serves a single request per connection. Each way out goes through the local close, which removes
// the descriptor from the shared list.
void FakeHttpServer::HandleConnection(int fd) {
    auto close = [&] {
        {
            // Forget the descriptor before closing it, so Stop never shuts down a reused number.
            std::lock_guard lock(_mutex);
            _openFds.erase(std::remove(_openFds.begin(), _openFds.end(), fd), _openFds.end());
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    };

    std::string head;
    char buffer[4096];
    std::size_t headEnd;
    // Collects bytes until the blank line that ends the head, since it may arrive in several
    // pieces. The poll also watches the wake pipe, so an idle client cannot hold up Stop.
    while ((headEnd = head.find("\r\n\r\n")) == std::string::npos) {
        if (head.size() > MaxHeadBytes)
            return close();
        pollfd fds[2] = {{fd, POLLIN, 0}, {_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return close();
        if (fds[1].revents)
            return close();
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return close();
        head.append(buffer, static_cast<std::size_t>(n));
    }
    // Keeps the line break of the last header for ParseHead and drops the blank line with whatever
    // followed it; a request body is not recorded.
    head.resize(headEnd + 2);

    RecordedRequest request;
    if (!ParseHead(head, request))
        return close();
    {
        std::lock_guard lock(_mutex);
        // Recorded before any delay or hang, so a test can see that a request has arrived while
        // its answer is still held back.
        _requests.push_back(request);
    }

    const FakeAnswer answer = Lookup(request);
    if (answer.hang) {
        WaitFor(-1);
        return close();
    }
    if (answer.delaySeconds > 0 && !WaitFor(answer.delaySeconds))
        return close();

    std::string response =
        "HTTP/1.1 " + std::to_string(answer.status) + " " +
        (answer.reason.empty() ? std::string(ReasonPhrase(answer.status)) : answer.reason) + "\r\n";
    for (const auto& [name, value] : answer.headers)
        response += name + ": " + value + "\r\n";
    // The declared length is that of the full body even if the answer stalls partway, so the
    // client goes on waiting for the rest.
    if (answer.chunked)
        response += "Transfer-Encoding: chunked\r\n";
    else
        response += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";
    if (!SendAll(fd, response))
        return close();

    // With a 10-byte body and stallAfter 4, the header announces 10 bytes, 4 are sent and the
    // connection then stays open. A stallAfter beyond the body sends all of it.
    const std::string_view body =
        std::string_view(answer.body).substr(0, std::min(answer.stallAfter, answer.body.size()));
    bool sent = true;
    if (answer.chunked) {
        // Each piece is preceded by its size in hex, so a full one starts with "4000". An empty
        // body sends no piece here, because a chunk of size zero would mean the end.
        for (std::size_t at = 0; sent && at < body.size(); at += ChunkBytes) {
            std::string_view piece = body.substr(at, ChunkBytes);
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            sent = SendAll(fd, size) && SendAll(fd, piece) && SendAll(fd, "\r\n");
        }
    } else {
        sent = SendAll(fd, body);
    }
    if (sent && answer.stallAfter < answer.body.size()) {
        WaitFor(-1);
        return close();
    }
    // The zero-size chunk ends the body, so it is sent only when the whole body went out; a
    // stalled answer has already returned above.
    if (sent && answer.chunked)
        SendAll(fd, "0\r\n\r\n");
    close();
}

} // namespace test
