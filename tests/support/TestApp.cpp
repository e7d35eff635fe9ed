/*
 * Runs the engine under a test's control, one frame at a time. The constructor starts log capture,
 * builds the app, adds the game subsystems and test types, and only then initialises it. Input
 * calls do not act at once: they queue functions in _nextFrame, and the next Step hands these to
 * the app's frame. A Press or Release therefore has no effect until a step follows.
 */
#include "support/TestApp.h"
#include "support/TestTypes.h"

#include "app/GameSubsystems.h"
#include "engine/core/Time.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/SceneManager.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testing_support {

namespace {
std::filesystem::path MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessary-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
}
} // namespace

TestApp::TestApp(engine::AppOptions options) : _dataDir(MakeTempDir()) {
    _capture = std::make_shared<engine::CaptureLogSink>();
    // Attached before the app is built, so that start-up messages are captured too.
    engine::Log::AddSink(_capture);
    options.headless = true;
    options.quietConsole = true;
    // The same random draws in every test whatever ran before it.
    if (!options.seed)
        options.seed = 20261226;
    if (options.dataDir.empty())
        options.dataDir = _dataDir.string();
    _app = std::make_unique<engine::App>(options);
    AddGameSubsystems(*_app);
    _app->AddTypes(RegisterTestTypes);
    std::string error;
    if (!_app->Init(error))
        ADD_FAILURE() << "TestApp could not start: " << error;
}

TestApp::~TestApp() {
    // The app goes first, while its log sink is still attached and its data directory still
    // exists.
    _app.reset();
    engine::Log::RemoveSink(_capture);
    std::error_code ec;
    std::filesystem::remove_all(_dataDir, ec);
}

void TestApp::RegisterScene(const std::string& name, std::string_view json) {
    engine::SceneCatalog::Register(name, json);
}

void TestApp::LoadScene(const std::string& name, std::string_view json) {
    RegisterScene(name, json);
    engine::SceneManager::LoadSceneNow(name);
}

void TestApp::SetSceneList(std::vector<std::string> names) {
    engine::SceneCatalog::SetList(std::move(names));
}

bool TestApp::LoadShippedScene(const std::string& name) {
    return engine::SceneManager::LoadSceneNow(name);
}

void TestApp::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // Taking the queue out first means that anything queued while the frame runs waits for the
        // following one. With several frames, the first gets all the input queued beforehand. The
        // clear is needed because a moved-from vector has unspecified contents.
        auto queued = std::move(_nextFrame);
        _nextFrame.clear();
        _app->Step([&queued] {
            for (auto& f : queued)
                f();
        });
    }
}

void TestApp::StepSeconds(double seconds) {
    // Rounds to the nearest frame: at a dt of 0.1, 0.26 seconds gives 2.6 + 0.5, cut to 3. Zero or
    // a tiny time still steps one frame.
    int frames = static_cast<int>(seconds / _app->Options().dt + 0.5);
    Step(frames < 1 ? 1 : frames);
}

bool TestApp::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done())
            return true;
        Step();
    }
    // Checked once more, so a condition met by the very last frame counts.
    return done();
}

bool TestApp::StepRealtimeUntil(const std::function<bool()>& done, double timeoutSeconds) {
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < timeoutSeconds) {
        if (done())
            return true;
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

void TestApp::Press(engine::Vec2 screen) {
    _nextFrame.push_back([screen] { engine::Input::PointerPress(0, screen); });
}

void TestApp::Release(engine::Vec2 screen) {
    _nextFrame.push_back([screen] { engine::Input::PointerRelease(0, screen); });
}

// Steps one frame itself, but the release is only queued on return; the caller must step again to
// complete the tap.
void TestApp::Tap(engine::Vec2 screen) {
    Press(screen);
    Step();
    Release(screen);
}

void TestApp::TapWorld(engine::Vec3 world) {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) {
        ADD_FAILURE() << "TapWorld needs a main camera";
        return;
    }
    engine::Vec3 s = cam->WorldToScreenPoint(world);
    Tap({s.x, s.y});
}

void TestApp::Key(engine::Key key) {
    _nextFrame.push_back([key] { engine::Input::PressKey(key); });
    Step();
    // Still pending on return, as in Tap: the key stays down until the next step.
    _nextFrame.push_back([key] { engine::Input::ReleaseKey(key); });
}

engine::SceneObject* TestApp::Find(std::string_view nameOrPath) {
    return engine::World::Get().Find(nameOrPath);
}

} // namespace testing_support
