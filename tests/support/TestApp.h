// TestApp — a headless app for tests: its own temporary data directory, scenes from JSON strings or
// files, frame stepping, input injection and captured log lines.
#pragma once

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace testing_support {

class TestApp {
public:
    explicit TestApp(engine::AppOptions options = {});
    ~TestApp();
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;

    // ---- scenes ----------------------------------------------------------------------------------
    // Registers `json` as scene `name` and loads it at once. The scene list, when given, replaces
    // the shipped one (position N = entry N).
    void LoadScene(const std::string& name, std::string_view json);
    void RegisterScene(const std::string& name, std::string_view json);
    void SetSceneList(std::vector<std::string> names);
    bool LoadShippedScene(const std::string& name); // from assets/scenes

    // ---- frames ----------------------------------------------------------------------------------
    void Step(int frames = 1);
    void StepSeconds(double seconds); // headless frame time
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 10000);
    // Frames paced by the wall clock (1 ms apart), for waits on local services. Bounded.
    bool StepRealtimeUntil(const std::function<bool()>& done, double timeoutSeconds = 10);

    // ---- input (screen pixels, origin bottom left) ------------------------------------------------
    void Press(engine::Vec2 screen);
    void Release(engine::Vec2 screen);
    void Tap(engine::Vec2 screen); // press this frame, release the next
    void TapWorld(engine::Vec3 world);
    void Key(engine::Key key); // down this frame, up the next

    // ---- inspection --------------------------------------------------------------------------------
    engine::CaptureLogSink& Log() { return *_capture; }
    const std::filesystem::path& DataDir() const { return _dataDir; }
    engine::App& App() { return *_app; }
    engine::SceneObject* Find(std::string_view nameOrPath);

private:
    std::filesystem::path _dataDir;
    std::shared_ptr<engine::CaptureLogSink> _capture;
    std::unique_ptr<engine::App> _app;
    std::vector<std::function<void()>> _nextFrame;
};

} // namespace testing_support
