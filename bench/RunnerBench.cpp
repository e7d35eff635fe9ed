// The runner's first level: one headless frame of RunningScene1 with the player walking (the heads-up
// display, the follow camera, the items and the physics step included). Goal: under 1 ms of CPU.
#include "support/TestApp.h"

#include "engine/input/Input.h"

#include <benchmark/benchmark.h>

static void BM_RunningScene1FrameWalking(benchmark::State& state) {
    testing_support::TestApp app;
    app.LoadShippedScene("RunningScene1");
    app.Step(200); // past the opening flight
    engine::Input::PressKey(engine::Key::D);
    int frames = 0;
    for (auto _ : state) {
        app.Step();
        // Walks from side to side on the start platform, so the run stays there however long it lasts.
        if (++frames % 120 == 30) {
            engine::Input::ReleaseKey(engine::Key::D);
            engine::Input::PressKey(engine::Key::A);
        } else if (frames % 120 == 90) {
            engine::Input::ReleaseKey(engine::Key::A);
            engine::Input::PressKey(engine::Key::D);
        }
    }
    engine::Input::Reset();
}
BENCHMARK(BM_RunningScene1FrameWalking)->Unit(benchmark::kMicrosecond);
