// Engine foundation: frame cost, frame tasks, and the time to a first headless frame.
#include "app/GameSubsystems.h"
#include "support/TestApp.h"

#include "engine/app/App.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/SceneCatalog.h"
#include "support/TestTypes.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace engine;

namespace {

class Spinner : public Component {
public:
    float angle = 0;

protected:
    void OnUpdate() override { angle += Time::DeltaTime(); }
};
TEST_COMPONENT(Spinner)

class TaskOwner : public Component {};
TEST_COMPONENT(TaskOwner)

Task OneFrame(int* finished) {
    co_await NextFrame();
    ++*finished;
}

} // namespace

// One frame of 10,000 objects with one updating component each (goal: under 1 ms).
static void BM_FrameOf10000Objects(benchmark::State& state) {
    testing_support::TestApp app;
    app.LoadScene("Bench", R"({"objects": []})");
    for (int i = 0; i < 10000; ++i)
        SceneObject::Create("o" + std::to_string(i))->AddComponent<Spinner>();
    app.Step(); // starts
    for (auto _ : state)
        app.Step();
}
BENCHMARK(BM_FrameOf10000Objects)->Unit(benchmark::kMicrosecond);

// Starting and finishing 10,000 frame tasks (goal: under 5 ms).
static void BM_Start10000Tasks(benchmark::State& state) {
    testing_support::TestApp app;
    app.LoadScene("Bench", R"({"objects": [{"name": "O", "components": [{"type": "TaskOwner"}]}]})");
    auto* owner = app.Find("O")->GetComponent<TaskOwner>();
    int finished = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            owner->StartTask(OneFrame(&finished));
        app.Step();
    }
    benchmark::DoNotOptimize(finished);
}
BENCHMARK(BM_Start10000Tasks)->Unit(benchmark::kMicrosecond);

// From nothing to the first headless frame of the shipped start scene (goal: under 50 ms).
static void BM_FirstHeadlessFrame(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "tessary-bench-first-frame";
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        AppOptions o;
        o.quietConsole = true;
        o.frames = 1;
        o.dataDir = dir.string();
        App app(o);
        AddGameSubsystems(app);
        app.AddTypes(testing_support::RegisterTestTypes);
        std::string error;
        if (!app.Init(error) || !app.Start(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        app.Step();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FirstHeadlessFrame)->Unit(benchmark::kMillisecond);
