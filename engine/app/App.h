// engine::App — one running app: options, its engine modules set up in order, the frame loop, teardown in
// reverse.
//
// Modules, in set-up order (App::ModuleNames): log sinks → component types → settings → writable
// directory and key-value store → resources and scene list → platform → time → input → web requests →
// sound → back-end → interface → 2D physics → 3D physics → scenes → world. Teardown runs the other way round:
// the world's objects go first, while the store, the back-end and the settings they may use still exist.
#pragma once

#include "engine/app/EngineModule.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class CaptureLogSink;
class LogSink;
class PrefsStore;
class InputScript;
class ComponentRegistry;
namespace physics3d {
class PhysicsWorld;
}

struct AppOptions {
    bool headless = true;
    std::optional<std::string> scene; // start here instead of scene position 0
    std::int64_t frames = -1;         // stop after N frames (-1: run until quit)
    double dt = 1.0 / 60.0;           // headless frame time
    bool realtime = false;            // pace headless frames to the wall clock
    std::string until;                // stop after the frame that logged a line containing this
    std::string inputFile;
    std::string dataDir;      // default: $XDG_DATA_HOME/tessary or ~/.local/share/tessary
    std::string logFile;      // "-" = console only (the default also writes the console)
    std::string settingsFile; // else TESSARY_SETTINGS
    std::string screenshot;   // desktop back-end only
    bool dumpPrefs = false;
    std::optional<std::uint64_t> seed;
    std::string assetsDir;    // default: the source tree's assets/
    std::string generatedDir; // default: the build's generated/
    int width = 1080, height = 1920;
    bool quietConsole = false; // tests: no console sink
    bool hostSim = false;
};

// The desktop (or any other) back-end: input events in, pictures out.
class Backend {
public:
    virtual ~Backend() = default;
    virtual bool Init(std::string& error) = 0;
    virtual void PollInput() = 0; // feed engine::Input for this frame
    virtual void Draw() = 0;      // after OnLateUpdate
    virtual bool QuitRequested() = 0;
    virtual double FrameSeconds() = 0; // the time this frame represents
    virtual void Finish() {}           // after the last frame (screenshots)
};

// Builds the desktop back-end when one is linked in (the executable registers it).
using BackendFactory = std::function<std::unique_ptr<Backend>(const AppOptions&)>;
void SetDesktopBackendFactory(BackendFactory factory);

class App {
public:
    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // ---- subsystems (before Init) ------------------------------------------------------------------
    // Adds a subsystem's component types at Init, after the engine's own.
    void AddTypes(void (*registrar)(ComponentRegistry&)) { _typeRegistrars.push_back(registrar); }
    // Runs once, after the first scene has loaded (in the order added).
    void AddStartupHook(std::function<void()> hook) { _startupHooks.push_back(std::move(hook)); }

    // ---- running -----------------------------------------------------------------------------------
    // Everything up to, not including, the first scene. False with a message on a fatal problem
    // (a broken settings file, an unreadable input script, no display for the window).
    bool Init(std::string& error);
    // Loads the start scene. False when it does not exist.
    bool Start(std::string& error);
    // One frame. `injectInput` runs after the back-end delivered this frame's input (tests).
    void Step(const std::function<void()>& injectInput = nullptr);
    int Run(); // frames until quit, --frames or --until; returns the exit code
    // Tears the world down (World::Clear) and gives the app its per-frame work back, so one app can run
    // one world after another (the fuzz targets build a world per input).
    void ClearWorld();
    bool ShouldStop() const;

    const AppOptions& Options() const { return _options; }
    std::int64_t Frame() const;
    PrefsStore* Prefs() const { return _prefs.get(); }
    InputScript* Script() const { return _script.get(); }
    Backend* GetBackend() const { return _backend.get(); }
    std::vector<std::string> ModuleNames() const; // in set-up order
    static App* Current();
    static std::string DefaultDataDir();

private:
    void BuildModules();
    void AddHooks();
    bool InitLogSinks(std::string& error);
    void RemoveLogSinks();
    bool InitTypes(std::string& error);
    bool InitSettings(std::string& error);
    bool InitStore(std::string& error);
    bool InitResources(std::string& error);
    bool InitInput(std::string& error);
    bool InitBackend(std::string& error);
    void PollInput();   // the Input stage
    void AdvanceTime(); // the Time stage

    AppOptions _options;
    std::vector<EngineModule> _modules;
    std::vector<int> _hookIds;
    const std::function<void()>* _injectInput = nullptr; // this Step's, while it runs
    std::unique_ptr<PrefsStore> _prefs;
    std::unique_ptr<InputScript> _script;
    std::unique_ptr<Backend> _backend;
    std::unique_ptr<physics3d::PhysicsWorld> _physics;
    std::vector<std::shared_ptr<LogSink>> _sinks;
    std::vector<void (*)(ComponentRegistry&)> _typeRegistrars;
    std::vector<std::function<void()>> _startupHooks;
    bool _untilSeen = false;
    bool _initialised = false;
    double _wallStart = 0;
};

} // namespace engine
