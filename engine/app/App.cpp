#include "engine/app/App.h"

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Device.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/data/PrefsStore.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneCatalog.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/net/WebRequest.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics3d/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/SortingLayers.h"
#include "engine/ui/EventSystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace engine {
namespace {

App* g_current = nullptr;
BackendFactory& DesktopFactory() {
    static BackendFactory factory;
    return factory;
}

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void SetDesktopBackendFactory(BackendFactory factory) {
    DesktopFactory() = std::move(factory);
}

App* App::Current() {
    return g_current;
}

std::string App::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tessary";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tessary";
    return (std::filesystem::temp_directory_path() / "tessary").string();
}

App::App(AppOptions options) : _options(std::move(options)) {
    g_current = this;
}

App::~App() {
    // Reverse order of set-up.
    World::Get().Clear();
    if (_physics)
        _physics->Shutdown();
    _physics.reset();
    Physics2D::ResetPointer();
    SortingLayers::Reset();
    AudioBackend::Install(nullptr);
    Device::SetVibrationHandler(nullptr);
    net::Shutdown();
    Input::Reset();
    Time::Reset();
    Prefs::SetCurrent(nullptr);
    _prefs.reset();
    _backend.reset();
    Platform::UseDesktop();
    Application::ClearQuit();
    SceneCatalog::Reset();
    Resources::SetRoots({});
    Settings::ResetCurrent();
    for (auto& sink : _sinks)
        Log::RemoveSink(sink);
    if (g_current == this)
        g_current = nullptr;
}

bool App::Init(std::string& error) {
    // Log sinks first, so everything after can report.
    if (!_options.quietConsole) {
        auto console = std::make_shared<ConsoleLogSink>();
        Log::AddSink(console);
        _sinks.push_back(console);
    }
    if (!_options.logFile.empty() && _options.logFile != "-") {
        auto file = std::make_shared<FileLogSink>(_options.logFile);
        if (!file->IsOpen()) {
            error = "The log file " + _options.logFile + " cannot be opened for writing.";
            return false;
        }
        Log::AddSink(file);
        _sinks.push_back(file);
    }
    if (!_options.until.empty()) {
        auto until = std::make_shared<CallbackLogSink>([this](LogLevel, std::string_view line) {
            if (line.find(_options.until) != std::string_view::npos)
                _untilSeen = true;
        });
        Log::AddSink(until);
        _sinks.push_back(until);
    }

    // Settings: a broken file stops the run.
    std::string settingsFile = Settings::ResolveFile(
        _options.settingsFile.empty() ? std::nullopt : std::optional<std::string>(_options.settingsFile));
    if (!settingsFile.empty() && !Settings::Current().LoadFile(settingsFile, error))
        return false;
    // Only a plain false switches the outside services off; anything else that tried is said out loud.
    const bool online = Settings::Current().GetBool("location.enabled", true);
    if (online && Settings::Current().IsMalformedBool("location.enabled"))
        Log::Warning(
            "Settings: \"location.enabled\" is not false, so the location gate stays on and asks the "
            "outside services.");
    net::SetEnabled(online);

    // Writable directory and the store.
    std::string dataDir = _options.dataDir.empty() ? DefaultDataDir() : _options.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        error = "The data directory " + dataDir + " cannot be created: " + ec.message();
        return false;
    }
    Platform::SetWritableDirectory(dataDir);
    _prefs = std::make_unique<PrefsStore>(std::filesystem::path(dataDir) / "prefs.sqlite3");
    Prefs::SetCurrent(_prefs.get());

    // Resources and scenes.
    std::string assets = _options.assetsDir.empty() ? std::string(TESSARY_ASSETS_DIR) : _options.assetsDir;
    std::string generated =
        _options.generatedDir.empty() ? std::string(TESSARY_GENERATED_DIR) : _options.generatedDir;
    Resources::SetRoots(
        {std::filesystem::path(assets) / "resources", std::filesystem::path(generated) / "resources"});
    SceneCatalog::LoadList(std::filesystem::path(assets) / "scenes");

    if (_options.seed)
        Random::Seed(*_options.seed);
    Screen::SetSize(_options.width, _options.height);
    Time::Reset();

    if (!_options.inputFile.empty()) {
        _script = std::make_unique<InputScript>();
        if (!_script->LoadFile(_options.inputFile, error))
            return false;
    }

    // The back-end.
    if (_options.headless) {
        _backend = std::make_unique<HeadlessBackend>(_options.dt, _script.get());
    } else {
        if (!DesktopFactory()) {
            error = "This build has no window support; run with --headless.";
            return false;
        }
        _backend = DesktopFactory()(_options);
        if (!_backend) {
            error = "The window back-end could not be created; run with --headless.";
            return false;
        }
    }
    if (!_backend->Init(error))
        return false;

    World& world = World::Get();
    _physics = std::make_unique<physics3d::PhysicsWorld>();
    _physics->Init();
    world.AddHook(FramePhase::Input, [] { Platform::DeliverHostMessages(); });
    world.AddHook(FramePhase::Input, [] { net::Poll(); });
    EventSystem::Install(); // interface input first: it decides which presses the world gets
    world.AddHook(FramePhase::Input, [] { Physics2D::DispatchPointer(); });
    world.AddHook(FramePhase::Draw, [this] { _backend->Draw(); });
    _wallStart = WallSeconds();
    _initialised = true;
    return true;
}

bool App::Start(std::string& error) {
    std::string scene;
    if (_options.scene) {
        scene = *_options.scene;
    } else if (auto first = SceneCatalog::NameAt(0)) {
        scene = *first;
    } else {
        error = "The scene list is empty: add scenes to assets/scenes/scenes.json.";
        return false;
    }
    auto source = SceneCatalog::Find(scene);
    if (!source) {
        error = "The start scene \"" + scene + "\" does not exist.";
        return false;
    }
    if (source->broken) {
        error = "The start scene \"" + scene + "\" cannot be read: " + source->file + " is not valid JSON.";
        return false;
    }
    World::Get().LoadSceneNow(scene);
    return true;
}

std::int64_t App::Frame() const {
    return Time::FrameCount();
}

void App::Step(const std::function<void()>& injectInput) {
    // Input.
    Input::BeginFrame();
    _backend->PollInput();
    if (injectInput)
        injectInput();

    // Time.
    auto& t = Time::Mutable();
    double seconds = _backend->FrameSeconds();
    if (_options.headless && _options.realtime) {
        // Pace to the wall clock so outside answers arrive between frames.
        double due = _wallStart + static_cast<double>(t.frameCount + 1) * _options.dt;
        double now = WallSeconds();
        if (due > now)
            std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
    }
    t.frameCount += 1;
    t.unscaledDeltaTime = static_cast<float>(seconds);
    t.deltaTime = static_cast<float>(seconds * t.timeScale);
    t.unscaledElapsed += seconds;
    t.elapsed += seconds * t.timeScale;
    t.realtime = (_options.realtime || !_options.headless) ? WallSeconds() - _wallStart : t.unscaledElapsed;

    World::Get().RunFrame(t.deltaTime); // drawing happens inside, in the Draw phase
}

bool App::ShouldStop() const {
    if (Application::IsQuitRequested() || _backend->QuitRequested())
        return true;
    if (_options.frames >= 0 && Time::FrameCount() >= _options.frames)
        return true;
    return _untilSeen;
}

int App::Run() {
    while (!ShouldStop())
        Step();
    _backend->Finish();
    if (_options.dumpPrefs && _prefs)
        std::cout << _prefs->ToJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                  << std::endl;
    return 0;
}

} // namespace engine
