// The city-vote gate's speed: extracting and cleaning a city from a typical answer, and a whole check
// against six local services that answer at once.
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "location/BlockedCities.h"
#include "location/IPLocationAndBlock.h"
#include "support/TestApp.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// About 2 KB, shaped like a geolocation answer with the city far from the start.
std::string TwoKilobyteAnswer() {
    std::string body =
        R"({"ip": "203.0.113.7", "success": true, "type": "IPv4", "continent": "Asia",)"
        R"( "continent_code": "AS", "country": "China", "country_code": "CN", "region": "广东省",)";
    // Each key carries the body's size at that moment, which grows every round, so no two note
    // keys are alike. The loop stops at the first size of 1900 or more.
    while (body.size() < 1900) {
        body += R"( "note_)" + std::to_string(body.size()) + R"(": "padding text with spaces\tand tabs",)";
    }
    body += R"( "city": "深圳市", "latitude": 22.54, "longitude": 114.05, "timezone": "Asia/Shanghai"})";
    return body;
}

void BM_CityFromTwoKilobyteAnswer(benchmark::State& state) {
    const std::string body = TwoKilobyteAnswer();
    for (auto _ : state) {
        std::string city = location::CleanCityName(location::IPLocationAndBlock::GetCityFromJson(body));
        benchmark::DoNotOptimize(city);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_CityFromTwoKilobyteAnswer);

// Counts all three verdicts alike, so the benchmark can tell that a check ended whatever its
// outcome.
class CountingGate : public location::IPLocationAndBlock {
public:
    int finished = 0;

protected:
    void OnLocationFailed() override { ++finished; }
    void OnCityBlocked(const std::string&) override { ++finished; }
    void OnCityNormal(const std::string&) override { ++finished; }
};

// A loopback service that answers every request at once with one city, then closes the connection.
class InstantCityService {
public:
    // The zeroed address leaves the port at 0, which asks the system for a free one; getsockname
    // then reads it back. On failure Port() stays 0 and no thread starts.
    InstantCityService() {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(_fd, 64) != 0 ||
            ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { Serve(); });
    }
    ~InstantCityService() {
        // Set before the shutdown, which wakes the blocked accept with an error: Serve then sees
        // the flag and leaves its loop instead of retrying.
        _stopping = true;
        ::shutdown(_fd, SHUT_RDWR);
        ::close(_fd);
        // Not joinable when the constructor gave up early; join would throw then.
        if (_thread.joinable()) {
            _thread.join();
        }
    }
    int Port() const { return _port; }

private:
    // One thread takes the clients in turn, so simultaneous requests wait in the listen backlog.
    void Serve() {
        const std::string body = R"({"status":"success","city":"深圳市"})";
        // Content-Length needs bytes, which size() gives: the three-character city counts as 9 in
        // UTF-8.
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        while (!_stopping) {
            const int client = ::accept(_fd, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            std::string head;
            char buffer[4096];
            // The request head may arrive in several pieces, so reading goes on until its closing
            // blank line, or until the client closes or an error comes.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    break;
                }
                head.append(buffer, static_cast<std::size_t>(n));
            }
            (void)::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    int _fd = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _thread;
};

// Wall time of one check, from its start to its verdict, with all six answers immediate.
void BM_FullCheckSixLocalServices(benchmark::State& state) {
    // Declared before the app, so it is destroyed after it and keeps answering while the gate
    // lives.
    InstantCityService service;
    if (service.Port() == 0) {
        state.SkipWithError("no loopback socket");
        return;
    }
    testing_support::TestApp app;
    // Set before the gate exists, because its first check starts by itself. The letter also ends
    // the URL, though Serve answers every path alike.
    for (char kind : {'A', 'B', 'C', 'D', 'E'}) {
        engine::Settings::Current().Set(std::string("location.service") + kind,
                                        "http://127.0.0.1:" + std::to_string(service.Port()) + "/" + kind);
    }
    app.LoadScene("Bench", R"({"objects": []})");
    auto* gate = engine::SceneObject::Create("Gate")->AddComponent<CountingGate>();
    app.StepRealtimeUntil([gate] { return gate->finished == 1; }, 10); // warm-up: the automatic check
    for (auto _ : state) {
        // The counter never goes back, so any change from this value means the check started below
        // has ended.
        const int before = gate->finished;
        gate->StartTask(gate->DoMultiVerifyIPLocationAndBlockCheck());
        // Turns a check that never ends into a reported error rather than a hang; the steady clock
        // ignores system time changes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (gate->finished == before && std::chrono::steady_clock::now() < deadline) {
            app.Step(); // unpaced frames: the time measured is the gate's and the transport's
        }
        if (gate->finished == before) {
            state.SkipWithError("the check did not end within 10 s");
            break;
        }
    }
}
// Real time is used because a check also waits on the service's thread, which the main thread's
// CPU time would leave out.
BENCHMARK(BM_FullCheckSixLocalServices)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
