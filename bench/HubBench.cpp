// The runner's hub "12 - Home": one headless frame with the 20 coins of the coin field lying, the 6
// pedestrians walking with their name labels and the player walking (side to side in front of the
// fountain, outside the field, so no coin is taken). Goal: under 1 ms of CPU.
#include "WalkSideToSide.h"

#include "engine/input/Input.h"
#include "runner/hub/GetMoney.h"
#include "runner/hub/New_NPC.h"

#include <benchmark/benchmark.h>

static void BM_HubFrameWalking(benchmark::State& state) {
    testing_support::TestApp app;
    app.LoadShippedScene("12 - Home");
    app.Step(30);
    engine::Input::PressKey(engine::Key::D);
    int frames = 0;
    for (auto _ : state)
        StepWalkingSideToSide(app, frames);
    state.counters["coins"] = static_cast<double>(engine::FindObjectsOfType<runner::GetMoney>().size());
    state.counters["pedestrians"] = static_cast<double>(engine::FindObjectsOfType<runner::New_NPC>().size());
    engine::Input::Reset();
}
BENCHMARK(BM_HubFrameWalking)->Unit(benchmark::kMicrosecond);
