// 3D physics: one fixed step of a thousand awake bodies resting and tumbling on a static ground, and a
// ray through a level of two thousand static colliders.
#include "support/TestApp.h"

#include "engine/core/World.h"
#include "engine/physics3d/Physics.h"
#include "engine/physics3d/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

using namespace engine;

namespace {

std::string Crowd(int bodies) {
    std::string json = R"({"objects": [
      {"name": "Ground", "tag": "Ground", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]})";
    for (int i = 0; i < bodies; ++i) {
        const int x = i % 32, z = i / 32;
        json += ",\n{\"name\": \"B" + std::to_string(i) + "\", \"transform\": {\"position\": [" +
                std::to_string(x * 1.5 - 24) + ", " + std::to_string(0.5 + (i % 3) * 0.7) + ", " +
                std::to_string(z * 1.5 - 24) +
                R"(]}, "components": [{"type": "Body", "sleepThreshold": 0}, )" +
                (i % 2 ? R"({"type": "SphereCollider"})" : R"({"type": "BoxCollider"})") + "]}";
    }
    return json + "]}";
}

} // namespace

// Sleeping is off, so every body stays in the step; half of them start in the air and land.
static void BM_PhysicsStep1000Bodies(benchmark::State& state) {
    testing_support::TestApp app;
    app.LoadScene("Bench", Crowd(1000));
    auto* world = physics3d::PhysicsWorld::Current();
    for (int i = 0; i < 50; ++i)
        world->Step(0.02f); // settled on the ground: a thousand resting contacts
    for (auto _ : state) {
        world->Step(0.02f);
        world->DeliverContacts();
    }
}
BENCHMARK(BM_PhysicsStep1000Bodies)->Unit(benchmark::kMillisecond);

static void BM_RaycastThrough2000Colliders(benchmark::State& state) {
    testing_support::TestApp app;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> spot(-100, 100), height(0, 4);
    std::string json = R"({"objects": [)";
    for (int i = 0; i < 2000; ++i) {
        if (i > 0)
            json += ",";
        json += "{\"name\": \"S" + std::to_string(i) + "\", \"transform\": {\"position\": [" +
                std::to_string(spot(random)) + ", " + std::to_string(height(random)) + ", " +
                std::to_string(spot(random)) + "]}, \"components\": [{\"type\": \"" +
                (i % 3 == 0 ? "SphereCollider" : "BoxCollider") + "\"}]}";
    }
    app.LoadScene("Bench", json + "]}");
    physics3d::PhysicsWorld::Current()->Step(0.02f);
    std::vector<Vec3> origins;
    for (int i = 0; i < 256; ++i)
        origins.push_back({spot(random), height(random), spot(random)});
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Vec3& o = origins[i++ & 255];
        auto hit = Physics::Raycast(o, Vec3(o.z, 0, -o.x), 30);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastThrough2000Colliders)->Unit(benchmark::kMicrosecond);
