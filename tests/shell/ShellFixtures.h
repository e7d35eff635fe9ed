// Small helpers shared by the shell tests: the bridge object as scene JSON and log-level checks.
#pragma once

#include "support/TestApp.h"

#include "engine/core/Settings.h"

#include <string>

namespace shell_tests {

// The bridge object the shipped "health" scene carries, with the test flag of the case.
inline std::string BridgeObject(bool isTest) {
    return std::string(R"({"name": "Bridge", "components": [{"type": "Constant", "isTest": )") +
           (isTest ? "true" : "false") + R"(}, {"type": "RewardNode"}]})";
}

inline std::string SceneOf(const std::string& objects) {
    return R"({"objects": [)" + objects + "]}";
}

inline bool HasLine(testing_support::TestApp& app, engine::LogLevel level, const std::string& line) {
    for (auto& e : app.Log().Entries())
        if (e.level == level && e.line == line)
            return true;
    return false;
}

// The shipped advisory scene carries the location gate, which asks IP-geolocation services at once:
// point every one of them at a closed loopback port so the gate fails fast and nothing leaves the machine.
inline void LoopbackLocationServices() {
    for (const char* key : {"location.serviceA", "location.serviceB", "location.serviceC",
                            "location.serviceD", "location.serviceE", "location.serviceF",
                            "location.serviceG", "location.serviceH", "location.ipEcho"})
        engine::Settings::Current().Set(key, "http://127.0.0.1:9");
}

} // namespace shell_tests
