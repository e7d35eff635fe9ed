// The longest runner level, RunningScene18: one headless frame while its route script plays it, so the
// frames measured cross every kind of obstacle on the course (shuttles, moving cubes, stones, shaking
// platforms, spinners, hammers, balls, movers) with the racers running, the heads-up display, the tips,
// the level's panels and the physics step. Goal: under 2 ms of CPU per frame.
#include "support/TestApp.h"

#include "engine/input/Input.h"

#include <benchmark/benchmark.h>

static void BM_RunningScene18RouteFrame(benchmark::State& state) {
    engine::AppOptions options;
    options.inputFile = TESSARY_TESTS_DIR "/fixtures/runner/levels/RunningScene18.txt";
    testing_support::TestApp app(options);
    app.LoadShippedScene("RunningScene18");
    app.Step(200); // past the opening flight
    for (auto _ : state)
        app.Step();
    engine::Input::Reset();
}
// The route reaches the exit portal near frame 12100: 11000 frames stay inside the level.
BENCHMARK(BM_RunningScene18RouteFrame)->Iterations(11000)->Unit(benchmark::kMicrosecond);
