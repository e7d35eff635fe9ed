// The runner's first level: one headless frame of RunningScene1 with the player walking (the heads-up
// display, the follow camera, the items and the physics step included). Goal: under 1 ms of CPU.
#include "WalkSideToSide.h"

#include "engine/input/Input.h"

#include <benchmark/benchmark.h>

static void BM_RunningScene1FrameWalking(benchmark::State& state) {
    testing_support::TestApp app;
    app.LoadShippedScene("RunningScene1");
    app.Step(200); // past the opening flight
    engine::Input::PressKey(engine::Key::D);
    int frames = 0;
    for (auto _ : state)
        StepWalkingSideToSide(app, frames);
    engine::Input::Reset();
}
BENCHMARK(BM_RunningScene1FrameWalking)->Unit(benchmark::kMicrosecond);
