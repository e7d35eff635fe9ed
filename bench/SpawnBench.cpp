// Spawning and finding: template instances, live clones, type lookups, 2D point queries, events.
#include "support/TestApp.h"
#include "support/TestTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Template.h"
#include "engine/physics2d/Collider2D.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// A component with a handful of authored fields of the usual kinds, one of them a reference.
class SpawnPart : public Component {
public:
    float speed = 1;
    int lane = 0;
    std::string label;
    Vec3 offset{0, 0, 0};
    Ref<SceneObject> partner;
    std::vector<int> values;

    void Fields(FieldTable& t) override {
        t.Add("speed", speed);
        t.Add("lane", lane);
        t.Add("label", label);
        t.Add("offset", offset);
        t.Add("partner", partner);
        t.Add("values", values);
    }
};
TEST_COMPONENT(SpawnPart)

class LookupTarget : public Component {};
TEST_COMPONENT(LookupTarget)

class Filler : public Component {};
TEST_COMPONENT(Filler)

// For the sibling lookups: a base and a derived type, and types in front of them on the object.
class LookupBase : public Component {};
class LookupDerived final : public LookupBase {};
class LookupMissing : public Component {};
template <int N> class Sibling : public Component {};

// A root with nine children, each placed, with one part pointing at the root.
std::string TenObjectTemplate() {
    std::string children;
    for (int i = 0; i < 9; ++i) {
        if (i)
            children += ",";
        children += R"({"name": "Piece)" + std::to_string(i) +
                    R"(", "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0]},
                       "components": [{"type": "SpawnPart", "speed": 2.5, "lane": 3, "label": "coin",
                                       "offset": [0, 1, 0], "partner": "/", "values": [1, 2, 3]}]})";
    }
    return R"({"name": "Track", "components": [{"type": "SpawnPart", "label": "root"}], "children": [)" +
           children + "]}";
}

// Instantiates ten-object trees; every thousand of them are destroyed outside the timing.
template <class Spawn> void RunSpawns(benchmark::State& state, Spawn spawn) {
    testing_support::TestApp app;
    app.LoadScene("Bench", R"({"objects": []})");
    int made = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(spawn());
        if (++made % 1000 == 0) {
            state.PauseTiming();
            for (SceneObject* o : World::Get().ActiveScene()->roots)
                if (o->Name() != "Original")
                    Destroy(o);
            app.Step();
            state.ResumeTiming();
        }
    }
    state.counters["per_object"] =
        benchmark::Counter(10, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// A ten-object template (goal: under 3 µs per object).
static void BM_InstantiateTenObjectTemplate(benchmark::State& state) {
    auto blueprint = Template::FromText(TenObjectTemplate(), "bench template");
    RunSpawns(state, [&] { return Instantiate(blueprint); });
}
BENCHMARK(BM_InstantiateTenObjectTemplate)->Unit(benchmark::kMicrosecond);

// A copy of a live ten-object tree.
static void BM_CloneLiveTenObjects(benchmark::State& state) {
    auto blueprint = Template::FromText(TenObjectTemplate(), "bench template");
    SceneObject* original = nullptr;
    RunSpawns(state, [&] {
        if (!original) {
            original = Instantiate(blueprint);
            original->SetName("Original");
        }
        return Instantiate(original);
    });
}
BENCHMARK(BM_CloneLiveTenObjects)->Unit(benchmark::kMicrosecond);

// The one component of its type among 10,000 objects, found from the last (goal: under 1 µs).
static void BM_FindObjectOfTypeAmong10000(benchmark::State& state) {
    testing_support::TestApp app;
    app.LoadScene("Bench", R"({"objects": []})");
    for (int i = 0; i < 10000; ++i)
        SceneObject::Create("o" + std::to_string(i))->AddComponent<Filler>();
    SceneObject::Create("target")->AddComponent<LookupTarget>();
    app.Step();
    for (auto _ : state)
        benchmark::DoNotOptimize(FindObjectOfType<LookupTarget>());
}
BENCHMARK(BM_FindObjectOfTypeAmong10000);

namespace {

template <class T> T* CastPerComponent(const SceneObject* o) {
    for (auto& c : o->Components())
        if (!c->IsDestroyPending())
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
    return nullptr;
}

template <class T> void LookUp(benchmark::State& state, const SceneObject* o, bool reference) {
    if (reference)
        for (auto _ : state)
            benchmark::DoNotOptimize(CastPerComponent<T>(o));
    else
        for (auto _ : state)
            benchmark::DoNotOptimize(o->GetComponent<T>());
}

} // namespace

// GetComponent on an object with five components in front of the one asked for: by its own type, by
// its base type, and for a type the object does not have (every component is looked at). The second
// argument 1 runs the same walk with a dynamic_cast per component, as GetComponent once did.
static void BM_GetComponentBehindFive(benchmark::State& state) {
    testing_support::TestApp app;
    app.LoadScene("Bench", R"({"objects": []})");
    SceneObject* o = SceneObject::Create("holder");
    o->AddComponent<Sibling<1>>();
    o->AddComponent<Sibling<2>>();
    o->AddComponent<Sibling<3>>();
    o->AddComponent<Sibling<4>>();
    o->AddComponent<LookupDerived>();
    app.Step();
    const bool reference = state.range(1) != 0;
    static const char* const Kinds[] = {"own type", "base type", "missing"};
    state.SetLabel(std::string(Kinds[state.range(0)]) + (reference ? ", dynamic_cast each" : ""));
    switch (state.range(0)) {
    case 0:
        return LookUp<LookupDerived>(state, o, reference);
    case 1:
        return LookUp<LookupBase>(state, o, reference);
    default:
        return LookUp<LookupMissing>(state, o, reference);
    }
}
BENCHMARK(BM_GetComponentBehindFive)->ArgsProduct({{0, 1, 2}, {0, 1}});

// A point on one of 1,000 colliders among 10,000 objects.
static void BM_OverlapPointAmong10000(benchmark::State& state) {
    testing_support::TestApp app;
    app.LoadScene("Bench", R"({"objects": []})");
    for (int i = 0; i < 10000; ++i) {
        SceneObject* o = SceneObject::Create("o" + std::to_string(i));
        o->GetTransform()->SetPosition({static_cast<float>(i % 100) * 2, static_cast<float>(i / 100) * 2, 0});
        if (i % 10 == 0)
            o->AddComponent<BoxCollider2D>();
    }
    app.Step();
    for (auto _ : state)
        benchmark::DoNotOptimize(Physics2D::OverlapPoint({40, 40}));
}
BENCHMARK(BM_OverlapPointAmong10000)->Unit(benchmark::kMicrosecond);

// Raising an event with ten listeners.
static void BM_RaiseEventTenListeners(benchmark::State& state) {
    Event<int> event;
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        event.Subscribe([&sum](int v) { sum += v; });
    for (auto _ : state)
        event.Raise(1);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_RaiseEventTenListeners);
