// The endless track: one headless frame of a runner running on (W held) and jumping each hurdle, gap and
// crate in its path, so segments keep moving on ahead and stars keep being taken, physics included.
// Goal: under 1 ms of CPU.
#include "support/TestApp.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "runner/endless/MapSwaper.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Where the runner leaves the ground, in units along the loop from the first segment's near edge (z 186):
// 2 units before each obstacle on the centre line of the shipped track, 5.5 before each sweeper's pivot.
constexpr float TakeOffs[] = {37.5f, 49.5f, 70, 111.5f, 162.5f, 183.5f, 196.5f};
constexpr float LoopLength = 210;

float LoopPhase(float z) {
    return std::fmod(186 - z, LoopLength);
}

} // namespace

static void BM_EndlessTrackFrameRunning(benchmark::State& state) {
    testing_support::TestApp app;
    app.LoadShippedScene("EndlessTrack");
    app.Step(10);
    engine::Input::PressKey(engine::Key::W);
    int restarts = 0;
    for (auto _ : state) {
        engine::SceneObject* player = app.Find("Player");
        auto* track = player->GetComponent<runner::MapSwaper>();
        if (track->IsOver()) { // not expected; counted below
            state.PauseTiming();
            ++restarts;
            track->Retry();
            app.Step(2);
            state.ResumeTiming();
            continue;
        }
        float before = LoopPhase(player->GetTransform()->Position().z);
        app.Step();
        float after = LoopPhase(player->GetTransform()->Position().z);
        for (float at : TakeOffs)
            if (before < at && after >= at)
                app.Key(engine::Key::Space);
    }
    auto* track = app.Find("Player")->GetComponent<runner::MapSwaper>();
    state.counters["distance"] = track->Distance();
    state.counters["stars"] = track->starsThisRun;
    state.counters["restarts"] = restarts;
    engine::Input::Reset();
}
BENCHMARK(BM_EndlessTrackFrameRunning)->Unit(benchmark::kMicrosecond);
