// Every shipped runner level can be finished: its route script (tests/fixtures/runner/levels/, written by
// tools/scenes/runner_levels.py with the level) plays the level from the start through its exit portal,
// whose scene load shows in the log: the next level, or the hub after the last one. Each level is its own
// case, so a level change that breaks its route fails by name.
#include "support/TestApp.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "runner/player/MonkeyMove.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using engine::SceneObject;
using engine::Vec3;
using testing_support::TestApp;

std::string RouteScript(int level) {
    return std::string(TESSARY_TESTS_DIR) + "/fixtures/runner/levels/RunningScene" + std::to_string(level) +
           ".txt";
}

// The last frame the script names (its commands are in frame order).
long LastFrame(const std::string& path) {
    std::ifstream in(path);
    long last = 0, frame = 0;
    for (std::string line; std::getline(in, line);)
        if (std::istringstream(line) >> frame)
            last = std::max(last, frame);
    return last;
}

// Under the address and undefined-behaviour sanitizers a frame costs about twenty times as much, and the
// routes together would take minutes: there two levels play (the first, and the tenth with a video-locked
// next level and most kinds of obstacle), and the release build proves every level.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

class LevelRoute : public ::testing::TestWithParam<int> {};

TEST_P(LevelRoute, ItsScriptPlaysFromTheStartToTheExitPortal) {
    const int level = GetParam();
    if (Sanitized && level != 1 && level != 10)
        GTEST_SKIP() << "proven by the release build (sanitized builds play levels 1 and 10 only)";
    const std::string name = "RunningScene" + std::to_string(level);
    engine::AppOptions options;
    options.inputFile = RouteScript(level);
    const long last = LastFrame(options.inputFile);
    ASSERT_GT(last, 0) << options.inputFile;
    TestApp app(options);
    ASSERT_TRUE(app.LoadShippedScene(name));
    SceneObject* portal = app.Find("ExitPortal");
    ASSERT_NE(portal, nullptr) << name << " has no exit portal";
    const Vec3 goal = portal->GetTransform()->Position();
    const std::string load =
        level < 18 ? "传送门跳转：RunningScene" + std::to_string(level + 1) : "传送门跳转：12 - Home";

    std::string trace; // where the player was, once a second, for a route that went wrong
    bool done = false;
    auto watch = std::make_shared<engine::CallbackLogSink>(
        [&](engine::LogLevel, std::string_view line) { done = done || line == load; });
    engine::Log::AddSink(watch);
    long frame = 0;
    for (; frame <= last + 300 && !done; ++frame) {
        app.Step();
        if (done)
            break;
        SceneObject* player = app.Find("Player");
        ASSERT_NE(player, nullptr);
        Vec3 p = player->GetTransform()->Position();
        if (frame % 60 == 0)
            trace += engine::Format("{0}: ({1:F1}, {2:F1}, {3:F1}) health {4}\n", frame, p.x, p.y, p.z,
                                    player->GetComponent<runner::MonkeyMove>()->currentHealth);
    }
    engine::Log::RemoveSink(watch);
    engine::Input::Reset();
    EXPECT_TRUE(done) << name << ": no \"" << load << "\"; the route ended away from the exit portal at ("
                      << goal.x << ", " << goal.y << ", " << goal.z << ")\n"
                      << trace;
    if (done)
        std::printf("%s: exit portal reached at frame %ld (%.1f s of game time)\n", name.c_str(), frame,
                    frame / 60.0);
}

// One suite per level, so each level runs as its own test, in parallel with the others.
std::string LevelName(const ::testing::TestParamInfo<int>& info) {
    return "RunningScene" + std::to_string(info.param);
}
#define LEVEL_ROUTE(n) INSTANTIATE_TEST_SUITE_P(RunningScene##n, LevelRoute, ::testing::Values(n), LevelName)
LEVEL_ROUTE(1);
LEVEL_ROUTE(2);
LEVEL_ROUTE(3);
LEVEL_ROUTE(4);
LEVEL_ROUTE(5);
LEVEL_ROUTE(6);
LEVEL_ROUTE(7);
LEVEL_ROUTE(8);
LEVEL_ROUTE(9);
LEVEL_ROUTE(10);
LEVEL_ROUTE(11);
LEVEL_ROUTE(12);
LEVEL_ROUTE(13);
LEVEL_ROUTE(14);
LEVEL_ROUTE(15);
LEVEL_ROUTE(16);
LEVEL_ROUTE(17);
LEVEL_ROUTE(18);

} // namespace
