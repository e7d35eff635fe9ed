/*
 * Builds a table of named modules, each with an optional set-up step, an optional shutdown and
 * per-frame hooks, and drives a run from it. The constructor only fills the table; Init runs the
 * set-up steps until one fails and then hands the hooks to the World, and Start loads the first
 * scene. Run repeats Step until ShouldStop is true, and each Step goes through World::RunFrame,
 * which calls back into PollInput, AdvanceTime and the back-end's Draw. Much of the state touched
 * here is process-wide (log, settings, time, input, world), so the shutdowns reset it.
 */
#include "engine/app/App.h"

#include "engine/app/EngineTypes.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/Device.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Assert.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/data/PrefsStore.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/net/WebRequest.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics3d/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingLayers.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace engine {
namespace {

App* g_current = nullptr;
// A function-local static is built on first use, so a factory can be registered even while other
// globals are still being initialised. It starts empty, which InitBackend reads as "no window
// support".
BackendFactory& DesktopFactory() {
    static BackendFactory factory;
    return factory;
}

// Steady clock: only differences between two readings mean anything, and changing the system time
// does not disturb them.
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

// A variable that is set but empty counts as unset. With XDG_DATA_HOME="" and HOME=/home/me the
// answer is /home/me/.local/share/tessary. Only the path is worked out here; InitStore creates the
// directory.
std::string App::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tessary";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tessary";
    return (std::filesystem::temp_directory_path() / "tessary").string();
}

// No set-up step runs yet. Init reads the added types and start-up hooks, so they must be in place
// by then.
App::App(AppOptions options) : _options(std::move(options)) {
    g_current = this;
    BuildModules();
}

// Every shutdown runs, even when Init stopped before that module's set-up, so each one has to cope
// with finding nothing to undo. The hooks go first because some use _backend, which a shutdown
// destroys.
App::~App() {
    for (int id : _hookIds)
        World::Get().RemoveHook(id);
    for (auto it = _modules.rbegin(); it != _modules.rend(); ++it)
        if (it->shutdown)
            it->shutdown();
    // An App built later may have taken the slot; its pointer must survive this one's end.
    if (g_current == this)
        g_current = nullptr;
}

std::vector<std::string> App::ModuleNames() const {
    std::vector<std::string> names;
    for (auto& m : _modules)
        names.push_back(m.name);
    return names;
}

// Stops at the first failure and undoes nothing itself: the destructor does that. After a failure
// no hooks have been added and _initialised stays false, so Step refuses to run.
bool App::Init(std::string& error) {
    for (auto& m : _modules)
        if (m.init && !m.init(error))
            return false;
    AddHooks(); // last: no frame runs before every module is in place
    // Zero point for AdvanceTime's pacing, read after set-up so that slow set-up does not make the
    // first frames overdue.
    _wallStart = WallSeconds();
    _initialised = true;
    return true;
}

void App::AddHooks() {
    // After World::Clear the old ids name hooks that are gone. The destructor must see only the
    // current ones.
    _hookIds.clear();
    World& world = World::Get();
    for (auto& m : _modules)
        for (auto& [stage, hook] : m.hooks)
            _hookIds.push_back(world.AddHook(stage, hook));
}

void App::ClearWorld() {
    World::Get().Clear(); // the hooks go with the rest
    // Before a successful Init there were no hooks to give back, and adding them now would let
    // frames run on half-built modules.
    if (_initialised)
        AddHooks();
}

void App::BuildModules() {
    // Wraps a member function as the plain callable the table stores. The step is copied into the
    // inner lambda, since this outer parameter is gone by the time Init calls it.
    auto init = [this](bool (App::*step)(std::string&)) {
        return [this, step](std::string& error) { return (this->*step)(error); };
    };
    // Log sinks first, so everything after can report.
    _modules.push_back({"log", init(&App::InitLogSinks), [this] { RemoveLogSinks(); }, {}});
    _modules.push_back({"types", init(&App::InitTypes), [] { ComponentRegistry::Get().Clear(); }, {}});
    _modules.push_back({"settings", init(&App::InitSettings), [] { Settings::ResetCurrent(); }, {}});
    _modules.push_back({"store",
                        init(&App::InitStore),
                        [this] {
                            // Detach first, so Prefs is not left pointing at a destroyed store.
                            Prefs::SetCurrent(nullptr);
                            _prefs.reset();
                        },
                        {}});
    _modules.push_back({"resources",
                        init(&App::InitResources),
                        [] {
                            SceneCatalog::Reset();
                            Resources::SetRoots({});
                        },
                        {}});
    // The random source, the screen and the host's callback messages.
    _modules.push_back({"platform",
                        [this](std::string&) {
                            // Without a seed the random source is left as it is.
                            if (_options.seed)
                                Random::Seed(*_options.seed);
                            // The size is set here, ahead of the back-end's own set-up further
                            // down the table.
                            Screen::SetSize(_options.width, _options.height);
                            return true;
                        },
                        [] {
                            Platform::UseDesktop();
                            Application::ClearQuit();
                        },
                        {{FrameStage::HostMessages, [] { Platform::DeliverHostMessages(); }}}});
    _modules.push_back({"time",
                        [](std::string&) {
                            Time::Reset();
                            return true;
                        },
                        [] { Time::Reset(); },
                        {{FrameStage::Time, [this] { AdvanceTime(); }}}});
    _modules.push_back({"input", init(&App::InitInput), [] { Input::Reset(); }, {}});
    _modules.push_back({"web requests",
                        [](std::string&) {
                            // Only a plain false switches the outside services off; anything else
                            // that tried is said out loud.
                            const bool online = Settings::Current().GetBool("location.enabled", true);
                            // A missing key counts as true, so it gives no warning; only a value
                            // that is present but malformed does.
                            if (online && Settings::Current().IsMalformedBool("location.enabled"))
                                Log::Warning(
                                    "Settings: \"location.enabled\" is not false, so the location gate "
                                    "stays on and asks the outside services.");
                            net::SetEnabled(online);
                            return true;
                        },
                        [] { net::Shutdown(); },
                        {{FrameStage::WebRequests, [] { net::Poll(); }}}});
    // The back-end installs its sound player; what is left of it goes after the back-end.
    _modules.push_back({"sound",
                        {},
                        [] {
                            AudioBackend::Install(nullptr);
                            Device::SetVibrationHandler(nullptr);
                        },
                        {}});
    // Both hooks use _backend unchecked. That holds because hooks are added only after every
    // set-up step has succeeded, and the destructor removes them before this module's shutdown.
    _modules.push_back(
        {"back-end",
         init(&App::InitBackend),
         [this] { _backend.reset(); },
         {{FrameStage::Input, [this] { PollInput(); }}, {FrameStage::Draw, [this] { _backend->Draw(); }}}});
    // The interface takes its presses before the world sees them, and lays itself out before drawing.
    _modules.push_back({"interface",
                        [](std::string&) {
                            EventSystem::Install();
                            return true;
                        },
                        [] {
                            EventSystem::Reset();
                            SortingLayers::Reset();
                        },
                        {{FrameStage::InterfacePointer, [] { EventSystem::ProcessFrame(); }},
                         {FrameStage::Layout, [] { Canvas::ForceUpdateCanvases(); }}}});
    _modules.push_back({"2D physics",
                        {},
                        [] { Physics2D::ResetPointer(); },
                        {{FrameStage::WorldPointer, [] { Physics2D::DispatchPointer(); }}}});
    // The 3D world steps inside each fixed step and reports contacts after them (its own hooks).
    _modules.push_back({"3D physics",
                        [this](std::string&) {
                            _physics = std::make_unique<physics3d::PhysicsWorld>();
                            _physics->Init();
                            return true;
                        },
                        [this] {
                            // Null when Init stopped before reaching this module.
                            if (_physics)
                                _physics->Shutdown();
                            _physics.reset();
                        },
                        {}});
    // Requested loads happen at the end of the frame; the subsystems' start-up hooks after the first scene.
    _modules.push_back({"scenes",
                        [this](std::string&) {
                            // The hooks are handed over once, in the order added; one added after
                            // Init never gets here.
                            for (auto& hook : _startupHooks)
                                SceneManager::AddStartupHook(hook);
                            return true;
                        },
                        [] { SceneManager::Reset(); },
                        {{FrameStage::SceneLoad, [] { SceneManager::ProcessSceneLoad(); }}}});
    // The world last: its objects go first at teardown, while everything they use still exists.
    _modules.push_back({"world", {}, [] { World::Get().Clear(); }, {}});
}

// ---- module set-up ---------------------------------------------------------------------------------------

bool App::InitLogSinks(std::string& error) {
    if (!_options.quietConsole) {
        auto console = std::make_shared<ConsoleLogSink>();
        Log::AddSink(console);
        _sinks.push_back(console);
    }
    // An empty name and "-" both mean no file sink. Console output depends on quietConsole alone.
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
        // Sees the lines logged once it is added, including those of later set-up steps. The flag
        // is never lowered, and only ShouldStop reads it, so the frame that logged the match still
        // runs to its end. The callback holds this App, so RemoveLogSinks has to take it out
        // before the App is gone.
        auto until = std::make_shared<CallbackLogSink>([this](LogLevel, std::string_view line) {
            if (line.find(_options.until) != std::string_view::npos)
                _untilSeen = true;
        });
        Log::AddSink(until);
        _sinks.push_back(until);
    }
    return true;
}

void App::RemoveLogSinks() {
    for (auto& sink : _sinks)
        Log::RemoveSink(sink);
    _sinks.clear();
}

bool App::InitTypes(std::string& error) {
    // The engine's, then each subsystem's. A name clash stops the run.
    ComponentRegistry& types = ComponentRegistry::Get();
    // The registry is shared by the process; starting empty keeps types left there earlier from
    // clashing with the same names now.
    types.Clear();
    RegisterTypes(types);
    for (auto registrar : _typeRegistrars)
        registrar(types);
    if (types.Error().empty())
        return true;
    error = types.Error();
    Log::Error(error);
    return false;
}

bool App::InitSettings(std::string& error) {
    // A broken file stops the run.
    std::string settingsFile = Settings::ResolveFile(
        _options.settingsFile.empty() ? std::nullopt : std::optional<std::string>(_options.settingsFile));
    // Having no file to load counts as success. Only a file that was found and fails to load stops
    // Init.
    return settingsFile.empty() || Settings::Current().LoadFile(settingsFile, error);
}

bool App::InitStore(std::string& error) {
    // The writable directory, and the key-value store in it.
    std::string dataDir = _options.dataDir.empty() ? DefaultDataDir() : _options.dataDir;
    // The error_code form reports failure instead of throwing, and a directory that already exists
    // is not an error.
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        error = "The data directory " + dataDir + " cannot be created: " + ec.message();
        return false;
    }
    Platform::SetWritableDirectory(dataDir);
    _prefs = std::make_unique<PrefsStore>(std::filesystem::path(dataDir) / "prefs.sqlite3");
    // Prefs gets a bare pointer; _prefs keeps the ownership.
    Prefs::SetCurrent(_prefs.get());
    return true;
}

bool App::InitResources(std::string&) {
    std::string assets = _options.assetsDir.empty() ? std::string(TESSARY_ASSETS_DIR) : _options.assetsDir;
    std::string generated =
        _options.generatedDir.empty() ? std::string(TESSARY_GENERATED_DIR) : _options.generatedDir;
    // Both trees are searched through their own "resources" folder, while the scene list comes
    // from the assets tree alone.
    Resources::SetRoots(
        {std::filesystem::path(assets) / "resources", std::filesystem::path(generated) / "resources"});
    SceneCatalog::LoadList(std::filesystem::path(assets) / "scenes");
    return true;
}

bool App::InitInput(std::string& error) {
    // World points in input scripts ("tapw") go through the main camera.
    InputScript::WorldToScreen() = [](Vec3 world) -> std::optional<Vec2> {
        Camera* cam = Camera::Main();
        if (!cam)
            return std::nullopt;
        Vec3 s = cam->WorldToScreenPoint(world);
        return Vec2(s.x, s.y);
    };
    if (_options.inputFile.empty())
        return true;
    // Made before the back-end, because the headless one is given a bare pointer to it. Without an
    // input file that pointer is null.
    _script = std::make_unique<InputScript>();
    return _script->LoadFile(_options.inputFile, error);
}

bool App::InitBackend(std::string& error) {
    if (_options.headless) {
        _backend = std::make_unique<HeadlessBackend>(_options.dt, _script.get());
    } else {
        if (!DesktopFactory()) {
            error = "This build has no window support; run with --headless.";
            return false;
        }
        // A registered factory may still return null, which is reported here before Init would be
        // called on it.
        _backend = DesktopFactory()(_options);
        if (!_backend) {
            error = "The window back-end could not be created; run with --headless.";
            return false;
        }
    }
    return _backend->Init(error);
}

// A scene named in the options wins over position 0 of the scene list. Unknown and unreadable
// scenes get separate messages, and nothing is loaded in either case.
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
    SceneManager::LoadSceneNow(*source); // read once
    return true;
}

std::int64_t App::Frame() const {
    return Time::FrameCount();
}

void App::Step(const std::function<void()>& injectInput) {
    if (!ENGINE_ASSERT(_initialised, "App::Step before a successful App::Init"))
        return; // no back-end to read or draw
    // Points at the caller's function without copying it, so it is valid only during RunFrame and
    // is cleared straight after.
    _injectInput = &injectInput;
    World::Get().RunFrame(); // every stage, from input to drawing and the scene load
    _injectInput = nullptr;
}

void App::PollInput() {
    // Opens the new input frame before events are fed in, so that they count for this frame.
    Input::BeginFrame();
    _backend->PollInput();
    // The pointer is null outside Step, and the function itself is empty when Step is called
    // without an argument, so both are checked.
    if (_injectInput && *_injectInput)
        (*_injectInput)();
}

// Moves the clock on by one frame. At 1/60 s with timeScale 0.5, deltaTime is about 0.0083 while
// unscaledDeltaTime stays about 0.0167; at timeScale 0 only the unscaled clocks advance.
void App::AdvanceTime() {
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
    // The running totals add the double, not the float rounded for the deltas, so rounding does
    // not pile up over a long run.
    t.unscaledElapsed += seconds;
    t.elapsed += seconds * t.timeScale;
    // Plain headless runs take the summed frame times, so the value does not depend on how fast
    // the machine is.
    t.realtime = (_options.realtime || !_options.headless) ? WallSeconds() - _wallStart : t.unscaledElapsed;
}

// Needs a back-end, so Init must have succeeded first.
bool App::ShouldStop() const {
    if (Application::IsQuitRequested() || _backend->QuitRequested())
        return true;
    // A negative limit means none. A limit of 0 stops before the first frame; 3 stops once the
    // frame count reaches 3.
    if (_options.frames >= 0 && Time::FrameCount() >= _options.frames)
        return true;
    return _untilSeen;
}

int App::Run() {
    while (!ShouldStop())
        Step();
    // After the last frame and before the store is printed, while the back-end still exists.
    _backend->Finish();
    if (_options.dumpPrefs && _prefs)
        std::cout << _prefs->ToJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                  << std::endl;
    return 0;
}

} // namespace engine
