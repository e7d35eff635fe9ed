// The mechanism gallery: one headless frame with 50 moving mechanisms and path movers and 20 racers
// running their lane (the physics step included). Goal: under 2 ms of CPU.
#include "support/TestApp.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Template.h"
#include "runner/mechanisms/Mechanisms.h"
#include "runner/mechanisms/PathMovementSystem.h"
#include "runner/racers/Racers.h"

#include <benchmark/benchmark.h>

#include <set>
#include <vector>

namespace {

// The objects that carry a mechanism of any kind, each once.
std::vector<engine::SceneObject*> MechanismObjects() {
    std::set<engine::SceneObject*> seen;
    std::vector<engine::SceneObject*> out;
    auto add = [&](engine::Component* c) {
        if (seen.insert(c->Owner()).second)
            out.push_back(c->Owner());
    };
    for (auto* c : engine::FindObjectsOfType<runner::JiGuan>())
        add(c);
    for (auto* c : engine::FindObjectsOfType<runner::Oscillator>())
        add(c);
    for (auto* c : engine::FindObjectsOfType<runner::ZhaunPan_SetPlayer>())
        add(c);
    for (auto* c : engine::FindObjectsOfType<runner::PropMechanism>())
        add(c);
    for (auto* c : engine::FindObjectsOfType<runner::MobileMechanism>())
        add(c);
    for (auto* c : engine::FindObjectsOfType<runner::PathMovementSystem>())
        add(c);
    return out;
}

} // namespace

static void BM_MechanismGalleryFrame(benchmark::State& state) {
    testing_support::TestApp app;
    app.LoadShippedScene("MechanismGallery");
    app.Step(2);
    // Copies of the exhibits further out until there are 50 mechanisms.
    std::vector<engine::SceneObject*> originals = MechanismObjects();
    for (std::size_t i = 0; MechanismObjects().size() < 50; ++i) {
        engine::SceneObject* copy = engine::Instantiate(originals[i % originals.size()]);
        auto* t = copy->GetTransform();
        t->SetPosition(t->Position() +
                       engine::Vec3(0, 0, 60.f + 10.f * static_cast<float>(i / originals.size())));
    }
    auto* manager = app.Find("Racers")->GetComponent<runner::AICharacterManager>();
    manager->maxAICount = 20;
    manager->SetAICount(20);
    app.Step(60);
    state.counters["mechanisms"] = static_cast<double>(MechanismObjects().size());
    state.counters["racers"] = manager->ActiveAICount();
    for (auto _ : state)
        app.Step();
}
BENCHMARK(BM_MechanismGalleryFrame)->Unit(benchmark::kMicrosecond);
