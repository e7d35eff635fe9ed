// Desktop drawing: the CPU cost of a busy frame (5,000 sprites, 300 interface elements of which 100 are
// text), whether unchanged text is ever rasterised again, a 1080 x 1920 screenshot, a whole drawn frame
// of the puzzle's biggest board (level 293, 30 x 30), and the start of the executable to its first frame
// of the game scene (headless on the biggest level, with its resident memory, and in a window).
//
// These open a real window, so they need a display: run them under a virtual one, e.g.
//   xvfb-run -a -s "-screen 0 1080x1920x24" build/release/tessary_bench --benchmark_filter=Render
// Without a display they are skipped with a message.
#include "app/GameSubsystems.h"
#include "engine/app/App.h"
#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/World.h"
#include "engine/data/PrefsStore.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/SceneManager.h"
#include "engine/render/RenderFrame.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace {

namespace fs = std::filesystem;

const char* const BlockColours[] = {
    "Blue",        "Brown",     "Cyan",      "DarkBlue", "Green",       "LightGreen", "LightPink",
    "LightYellow", "Orange",    "Pink",      "Purple",   "PurpleRed",   "Red",        "White",
    "Yellow",      "DarkBrown", "DarkGreen", "Black",    "LightOrange", "Gray",       "Teal"};
const char* const Pictures[] = {"Images/UI/Button_Green", "Images/UI/Button_Blue", "Images/UI/Coin",
                                "Images/UI/Star",         "Images/UI/Badge",       "Images/UI/Lock"};
const char* const Texts[] = {"金币 Coins", "下一关 Next level", "设置",     "Settings",
                             "你好，世界", "Hello, world",      "再来一次", "Tap to start"};

// 5,000 block sprites of 21 pictures in scattered order on one layer (so drawing order interleaves the
// pictures, the hard case for batching), and an overlay of 200 images and 100 wrapped labels.
std::string BusyScene() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-5.2f, 5.2f), y(-9.4f, 9.4f);
    std::string json = R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera", "orthographicSize": 9.6}]})";
    for (int i = 0; i < 5000; ++i)
        json += ",\n{\"name\": \"S" + std::to_string(i) + "\", \"transform\": {\"position\": [" +
                std::to_string(x(random)) + ", " + std::to_string(y(random)) +
                ", 0], \"scale\": [0.5, 0.5, 1]}, \"components\": [{\"type\": \"SpriteView\", \"sprite\": "
                "\"Images/Blocks/Block_" +
                BlockColours[random() % 21] + "\"}]}";
    json += R"(,
      {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920]}],
       "children": [)";
    for (int i = 0; i < 300; ++i) {
        std::string pos = "[" + std::to_string(static_cast<int>(x(random) * 90)) + ", " +
                          std::to_string(static_cast<int>(y(random) * 90)) + "]";
        if (i > 0)
            json += ",";
        if (i % 3 == 2)
            json += "{\"name\": \"T" + std::to_string(i) + "\", \"rect\": {\"anchoredPosition\": " + pos +
                    ", \"sizeDelta\": [260, 90]}, \"components\": [{\"type\": \"TextLabel\", \"text\": \"" +
                    Texts[i % 8] + "\", \"fontSize\": " + std::to_string(26 + i % 4 * 4) +
                    ", \"alignment\": \"MiddleCenter\", \"outline\": " + (i % 2 ? "true" : "false") + "}]}";
        else
            json += "{\"name\": \"I" + std::to_string(i) + "\", \"rect\": {\"anchoredPosition\": " + pos +
                    ", \"sizeDelta\": [160, 80]}, \"components\": [{\"type\": \"Image\", \"sprite\": \"" +
                    Pictures[i % 6] + "\"}]}";
    }
    json += "]}]}";
    return json;
}

// A data directory whose store says the player is at `level` (the game scene opens that level).
fs::path LevelData(const std::string& tag, int level) {
    fs::path dir =
        fs::temp_directory_path() / ("tessary-render-bench-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    PrefsStore store(dir / "prefs.sqlite3");
    store.SetInt("game_level", level);
    store.Save();
    std::ofstream(dir / "settings.json")
        << R"({"location": {"enabled": false}, "shell": {"startupRedirect": false}})";
    return dir;
}

// A real window for one benchmark, with the busy scene loaded and drawn once.
struct Window {
    std::unique_ptr<App> app;
    GlRenderer* renderer = nullptr;
    std::string error;
    fs::path dir;

    // `scene` empty: the busy scene. `level`: the level the game scene opens. `json`: the scene's text,
    // when it is not a shipped one.
    explicit Window(const std::string& scene = "", int level = 1, const std::string& json = "") {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            error = "no display: run under xvfb-run -a -s \"-screen 0 1080x1920x24\"";
            return;
        }
        dir = LevelData("window", level);
        SdlBackend::Register();
        AppOptions o;
        o.headless = false;
        o.quietConsole = true;
        o.dataDir = dir.string();
        o.settingsFile = (dir / "settings.json").string();
        o.screenshot = (dir / "unused.png").string(); // a full-size window without vsync
        app = std::make_unique<App>(o);
        AddGameSubsystems(*app);
        if (!app->Init(error)) {
            error = "the window does not open: " + error;
            return;
        }
        if (scene.empty())
            SceneCatalog::Register("RenderBench", BusyScene());
        else if (!json.empty())
            SceneCatalog::Register(scene, json);
        SceneManager::LoadSceneNow(scene.empty() ? "RenderBench" : scene);
        app->Step(); // lays out, uploads the pictures and rasterises the glyphs
        app->Step();
        renderer = static_cast<SdlBackend*>(app->GetBackend())->Renderer();
        renderer->Finish();
    }
    ~Window() {
        app.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

} // namespace

// The CPU time of a whole DrawFrame for the busy frame: the engine's own work and the GL calls
// (BM_RenderBusyFramePrepare has the engine's part alone). The GPU's own time is kept out: the frame
// is finished outside the timing.
static void BM_RenderBusyFrame(benchmark::State& state) {
    Window w;
    if (!w.renderer) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    for (auto _ : state) {
        w.renderer->DrawFrame(1080, 1920);
        state.PauseTiming();
        w.renderer->Finish();
        state.ResumeTiming();
    }
    const auto& stats = w.renderer->LastFrameStats();
    state.counters["drawCalls"] = static_cast<double>(stats.drawCalls);
    state.counters["quads"] = static_cast<double>(stats.quads);
}
BENCHMARK(BM_RenderBusyFrame)->Unit(benchmark::kMillisecond)->Iterations(500);

namespace {
// CPU seconds of this thread: what the engine's work and the GL calls cost the frame's own thread,
// leaving out the driver's rasteriser threads.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
} // namespace

// Times PrepareFrame alone; each frame is submitted and finished outside the timing. Returns the
// seconds of this thread that the submissions cost.
static double TimePreparedFrames(benchmark::State& state, Window& w) {
    double submit = 0;
    for (auto _ : state) {
        w.renderer->PrepareFrame(1080, 1920);
        state.PauseTiming();
        const double before = ThreadSeconds();
        w.renderer->SubmitFrame();
        submit += ThreadSeconds() - before;
        w.renderer->Finish();
        state.ResumeTiming();
    }
    return submit;
}

// The engine's own part of the busy frame (the figure the 4 ms goal is about): collecting, sorting,
// laying out and filling the vertex arrays, with no GL call. Each frame is then submitted and finished
// outside the timing; `submitMs` is what the GL calls cost this thread, for comparison.
static void BM_RenderBusyFramePrepare(benchmark::State& state) {
    Window w;
    if (!w.renderer) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    const double submit = TimePreparedFrames(state, w);
    const auto& stats = w.renderer->LastFrameStats();
    state.counters["drawCalls"] = static_cast<double>(stats.drawCalls);
    state.counters["quads"] = static_cast<double>(stats.quads);
    state.counters["submitMs"] = benchmark::Counter(submit * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderBusyFramePrepare)->Unit(benchmark::kMillisecond)->Iterations(500);

namespace {

// 3,000 meshes (cubes, spheres and cylinders of six colours, 40 x 75 of them) on a ground under a sun that
// casts shadows, seen from straight above: all of them in view and casting.
std::string MeshLevel() {
    const char* const colours[] = {"#E8833A", "#4A7BD0", "#7FA36B", "#D04A6A", "#E8D03A", "#8A5AC8"};
    const char* const meshes[] = {"Cube", "Sphere", "Cylinder"};
    std::string json = R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 130, 0], "rotation": [90, 0, 0]},
       "components": [{"type": "Camera", "orthographic": false, "fieldOfView": 60, "farClipPlane": 200}]},
      {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
       "components": [{"type": "DirectionalLight", "shadowDistance": 200}]},
      {"name": "Ground", "transform": {"position": [0, -0.5, 0], "scale": [84, 1, 152]},
       "components": [{"type": "MeshView", "material": {"color": "#7FA36B"}}]})";
    for (int i = 0; i < 3000; ++i) {
        const int x = i % 40, z = i / 40;
        json += ",\n{\"name\": \"M" + std::to_string(i) + "\", \"transform\": {\"position\": [" +
                std::to_string(x * 2 - 39) + ", 0.5, " + std::to_string(z * 2 - 74) +
                "], \"rotation\": [0, " + std::to_string(i * 37 % 360) +
                ", 0]}, \"components\": [{\"type\": \"MeshView\", \"primitive\": \"" + meshes[i % 3] +
                "\", \"material\": {\"color\": \"" + colours[i % 6] + "\"}}]}";
    }
    return json + "]}";
}

} // namespace

// The engine's own part of a 3D frame of 3,000 mesh instances with shadows (goal: under 3 ms): culling,
// batching by mesh and material, fitting the shadow map and picking its casters, the frame's digest; no
// GL call. Each frame is then submitted and finished outside the timing; `submitMs` is what the GL calls
// cost this thread.
static void BM_Render3dFramePrepare(benchmark::State& state) {
    Window w("Render3dBench", 1, MeshLevel());
    if (!w.renderer) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    const double submit = TimePreparedFrames(state, w);
    const RenderFrame& frame = w.renderer->Frame();
    state.counters["drawCalls"] = static_cast<double>(w.renderer->LastFrameStats().drawCalls);
    state.counters["instances"] = static_cast<double>(frame.instances.size());
    state.counters["batches"] = static_cast<double>(frame.batches.size());
    state.counters["culled"] = static_cast<double>(frame.culled);
    state.counters["shadowCasters"] = static_cast<double>(frame.shadow.endBatch - frame.shadow.firstBatch);
    state.counters["submitMs"] = benchmark::Counter(submit * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Render3dFramePrepare)->Unit(benchmark::kMillisecond)->Iterations(300);

// Whole frames of the PhysicsDemo scene at 1080 x 1920 (physics, updates, the shadow map, the lit meshes,
// sky and fog, presented), the GL's rasterising included: each frame is finished inside the timing. On
// software GL (llvmpipe under Xvfb) the goal is under 16 ms per frame.
static void BM_RenderPhysicsDemoFrame(benchmark::State& state) {
    Window w("PhysicsDemo");
    if (!w.renderer) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    for (auto _ : state) {
        w.app->Step();
        w.renderer->Finish();
    }
    state.counters["drawCalls"] = static_cast<double>(w.renderer->LastFrameStats().drawCalls);
}
BENCHMARK(BM_RenderPhysicsDemoFrame)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

// Frames of unchanged text rasterise nothing and lay nothing out again (goal: 0 per frame).
static void BM_RenderUnchangedText(benchmark::State& state) {
    Window w;
    if (!w.renderer) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    const std::size_t before = w.renderer->GlyphsRasterised();
    std::size_t rebuilt = 0;
    for (auto _ : state) {
        w.app->Step(); // a whole frame: updates, layout, drawing
        rebuilt += w.renderer->LastFrameStats().textRebuilt;
    }
    const std::size_t rasterised = w.renderer->GlyphsRasterised() - before;
    state.counters["glyphsRasterised"] = static_cast<double>(rasterised);
    state.counters["labelsRebuilt"] = static_cast<double>(rebuilt);
    if (rasterised != 0 || rebuilt != 0)
        state.SkipWithError("unchanged text was rasterised or laid out again");
}
BENCHMARK(BM_RenderUnchangedText)->Unit(benchmark::kMillisecond)->Iterations(100);

// Reading back and writing a 1080 x 1920 screenshot (goal: under 200 ms).
static void BM_RenderScreenshot(benchmark::State& state) {
    Window w;
    if (!w.renderer) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    w.renderer->DrawFrame(1080, 1920);
    const std::string file = (w.dir / "shot.png").string();
    for (auto _ : state) {
        w.renderer->KeepLastFrame(1080, 1920);
        if (!w.renderer->SaveLastFrame(file)) {
            state.SkipWithError("the screenshot cannot be written");
            break;
        }
    }
}
BENCHMARK(BM_RenderScreenshot)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// A whole drawn frame of the biggest board (900 tiles, 900 blocks and the game's interface at
// 1080 x 1920), the GL's rasterising included: the frame is finished inside the timing. On software GL
// (llvmpipe under Xvfb) the goal is under 16 ms, and at most half of what the general engine of
// ../shared/peers/board-frame-cost takes for the same work in the same run.
static void BM_RenderBiggestBoardFrame(benchmark::State& state) {
    Window w("GameScene", 293);
    if (!w.renderer) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    for (auto _ : state) {
        w.renderer->DrawFrame(1080, 1920);
        w.renderer->Finish();
    }
    const auto& stats = w.renderer->LastFrameStats();
    state.counters["drawCalls"] = static_cast<double>(stats.drawCalls);
    state.counters["blendedCalls"] = static_cast<double>(stats.blendedCalls);
    state.counters["quads"] = static_cast<double>(stats.quads);
}
BENCHMARK(BM_RenderBiggestBoardFrame)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

namespace {

// The executable beside this benchmark program.
fs::path Executable() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "tessary";
}

struct Run {
    double seconds = 0;
    double residentMb = 0; // the run's peak (0 when unknown)
    int status = -1;
};

// Runs the executable with `args` (output discarded) and times it from start to exit. Its peak resident
// memory comes from /usr/bin/time when that is installed: a child forked from this (large) process would
// count the pages it shared with it.
Run Spawn(const std::vector<std::string>& args) {
    const fs::path memory =
        fs::temp_directory_path() / ("tessary-render-bench-rss-" + std::to_string(::getpid()));
    const bool timed = ::access("/usr/bin/time", X_OK) == 0;
    std::vector<std::string> command;
    if (timed)
        command = {"/usr/bin/time", "-f", "%M", "-o", memory.string()};
    command.push_back(Executable().string());
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : command)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Run run;
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::unsetenv("TESSARY_SETTINGS");
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    clock_gettime(CLOCK_MONOTONIC, &end);
    run.seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                  static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (timed) {
        double kb = 0;
        std::ifstream(memory) >> kb;
        run.residentMb = kb / 1024.0;
        std::error_code ec;
        fs::remove(memory, ec);
    }
    return run;
}

// Process start to exit after the first frame of the game scene, from a fresh copy of `seed` each time.
void StartToFirstFrame(benchmark::State& state, int level, bool headless) {
    if (!headless && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1080x1920x24\"");
        return;
    }
    const fs::path seed = LevelData(headless ? "seed-headless" : "seed-window", level);
    const fs::path data = seed.string() + "-run";
    double resident = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        fs::copy(seed, data, fs::copy_options::recursive);
        state.ResumeTiming();
        std::vector<std::string> args = {
            "--scene",    "GameScene",   "--frames",   "1",
            "--data-dir", data.string(), "--settings", (data / "settings.json").string()};
        if (headless)
            args.insert(args.begin(), "--headless");
        const Run run = Spawn(args);
        state.SetIterationTime(run.seconds);
        resident = std::max(resident, run.residentMb);
        if (run.status != 0) {
            state.SkipWithError("the executable failed");
            break;
        }
    }
    state.counters["residentMB"] = resident;
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::remove_all(seed, ec);
}

} // namespace

// Goals: under 50 ms and under 40 MB resident (headless never decodes a picture).
static void BM_StartHeadlessBiggestLevel(benchmark::State& state) {
    StartToFirstFrame(state, 293, true);
}
BENCHMARK(BM_StartHeadlessBiggestLevel)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

// Goal: at most 60 ms more than a bare SDL window with an OpenGL 3.3 context that clears once
// (../shared/peers/bare-window.c), measured the same way.
static void BM_StartWindowFirstFrame(benchmark::State& state) {
    StartToFirstFrame(state, 1, false);
}
BENCHMARK(BM_StartWindowFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
