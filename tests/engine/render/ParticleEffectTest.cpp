#include "support/TestApp.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleEffect.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {

class ParticleFixture : public ::testing::Test {
protected:
    ParticleFixture() : app(AppOptions{.dt = 0.1}) {}

    ParticleEffect* Load(const std::string& effectFields, const std::string& childFields = "") {
        std::string children;
        if (!childFields.empty())
            children = R"(, "children": [{"name": "Sparks", "components": [{"type": "ParticleEffect", )" +
                       childFields + "}]}]";
        app.LoadScene("S", R"({"objects": [{"name": "Burst", "components": [{"type": "ParticleEffect", )" +
                               effectFields + "}]" + children + "}]}");
        return app.Find("Burst")->GetComponent<ParticleEffect>();
    }

    TestApp app;
};

} // namespace

TEST_F(ParticleFixture, BurstsFireOnceEachAtTheirTime) {
    auto* fx = Load(R"("duration": 1, "looping": false, "rateOverTime": 0, "startLifetime": 10,
                       "bursts": [{"time": 0, "count": 5}, {"time": 0.45, "count": 3}])");
    ASSERT_TRUE(fx->IsPlaying()); // playOnAwake
    app.Step();
    EXPECT_EQ(fx->ParticleCount(), 5);
    app.Step(3);
    EXPECT_EQ(fx->ParticleCount(), 5);
    app.Step(); // 0.4 .. 0.5 s
    EXPECT_EQ(fx->ParticleCount(), 8);
    app.Step(10);
    EXPECT_EQ(fx->ParticleCount(), 8);
    EXPECT_FALSE(fx->IsEmitting());
    EXPECT_TRUE(fx->IsPlaying()); // a finished cycle still plays while its particles live

    // Playing it again (a block collapsing a second time) bursts again over the old sparks.
    fx->Play();
    app.Step();
    EXPECT_EQ(fx->ParticleCount(), 13);
    fx->Play(); // while emitting: no restart
    app.Step(4);
    EXPECT_EQ(fx->ParticleCount(), 16);
    app.StepSeconds(11);
    EXPECT_EQ(fx->ParticleCount(), 0);
    EXPECT_FALSE(fx->IsPlaying());
}

TEST_F(ParticleFixture, LoopingRepeatsBurstsAndRateEmitsEvenly) {
    auto* fx = Load(R"("duration": 1, "rateOverTime": 0, "startLifetime": 10,
                       "bursts": [{"time": 0, "count": 2}])");
    app.Step(21); // cycles starting at 0, 1 and 2 s
    EXPECT_EQ(fx->ParticleCount(), 6);

    auto* steady = Load(R"("duration": 1, "looping": false, "rateOverTime": 9.5, "startLifetime": 10)");
    app.Step(3);
    EXPECT_EQ(steady->ParticleCount(), 2);
    app.Step(20);
    EXPECT_EQ(steady->ParticleCount(), 9); // 9.5 owed by the end of the cycle
    // Particles born during a frame have only lived part of it.
    float youngest = 1e9f, oldest = 0;
    for (auto& p : steady->Particles()) {
        youngest = std::min(youngest, p.age);
        oldest = std::max(oldest, p.age);
    }
    EXPECT_NEAR(oldest - youngest, 8 / 9.5f, 1e-3f);
}

TEST_F(ParticleFixture, StopAndClearReachChildren) {
    auto* fx = Load(R"("rateOverTime": 0, "startLifetime": 10, "bursts": [{"time": 0, "count": 4}])",
                    R"("rateOverTime": 0, "startLifetime": 10, "bursts": [{"time": 0, "count": 2}])");
    auto* child = app.Find("Burst/Sparks")->GetComponent<ParticleEffect>();
    app.Step();
    EXPECT_EQ(fx->ParticleCount(), 4);
    EXPECT_EQ(child->ParticleCount(), 2);

    fx->Stop(false); // this effect only, particles kept
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_EQ(fx->ParticleCount(), 4);

    fx->Stop(true);
    EXPECT_FALSE(child->IsPlaying());
    EXPECT_EQ(child->ParticleCount(), 2);
    app.Step(3);
    EXPECT_EQ(fx->ParticleCount() + child->ParticleCount(), 6); // stopped emitting, not cleared

    fx->Clear(true);
    EXPECT_EQ(fx->ParticleCount() + child->ParticleCount(), 0);

    // The block-collapse way: clear and play again with the children.
    fx->Play(true);
    app.Step();
    EXPECT_EQ(fx->ParticleCount(), 4);
    EXPECT_EQ(child->ParticleCount(), 2);
    fx->Stop(true, true);
    EXPECT_EQ(fx->ParticleCount() + child->ParticleCount(), 0);
    EXPECT_FALSE(fx->IsAlive());
}

TEST_F(ParticleFixture, SeededRunsRepeatAndSpacesBehaveDifferently) {
    const char* fields = R"("shape": "Circle", "shapeRadius": 1, "rateOverTime": 0, "startLifetime": 10,
                            "startSpeed": [1, 3], "simulationSpace": "World", "bursts": [{"time": 0, "count": 20}])";
    auto positions = [&] {
        Random::Seed(7);
        auto* fx = Load(fields);
        app.Step(3);
        std::vector<Vec3> out;
        for (auto& p : fx->Particles())
            out.push_back(p.position);
        return out;
    };
    auto first = positions();
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(positions(), first);
    for (auto& p : first)
        EXPECT_NEAR(p.z, 0, 1e-6f); // a circle stays in the XY plane

    // World particles stay where they are when the effect moves; local ones move with it.
    auto* world = Load(fields);
    app.Step();
    Vec3 before = world->WorldPosition(world->Particles()[0]);
    app.Find("Burst")->GetTransform()->SetPosition({5, 0, 0});
    EXPECT_EQ(world->WorldPosition(world->Particles()[0]), before);
    world->simulationSpace = SimulationSpace::Local;
    world->Clear();
    world->Stop();
    world->Play();
    app.Step();
    Vec3 local = world->WorldPosition(world->Particles()[0]);
    app.Find("Burst")->GetTransform()->SetPosition({6, 0, 0});
    EXPECT_NEAR(world->WorldPosition(world->Particles()[0]).x, local.x + 1, 1e-5f);
}

TEST_F(ParticleFixture, GravityIsExactAndTimeScaleZeroFreezes) {
    auto* fx =
        Load(R"("startSpeed": 0, "gravity": 1, "rateOverTime": 0, "startLifetime": 10, "shapeRadius": 0,
                       "simulationSpace": "World", "bursts": [{"time": 0, "count": 1}],
                       "alphaOverLifetime": [[0, 1, -1, -1], [1, 0, -1, -1]])");
    app.Step(11); // emitted at the start of the first frame; 1.1 s old now
    ASSERT_EQ(fx->ParticleCount(), 1);
    const Particle& p = fx->Particles()[0];
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f * 1.1f * 1.1f, 1e-3f);
    EXPECT_NEAR(p.color.a, 0.89f, 1e-3f);

    float y = p.position.y;
    Time::SetTimeScale(0);
    app.Step(5);
    EXPECT_FLOAT_EQ(fx->Particles()[0].position.y, y);
    Time::SetTimeScale(1);
}

TEST_F(ParticleFixture, HugeAuthoredCountsAreBroughtIntoRangeAndAFullEffectStopsTrying) {
    // Two thousand million sparks in one burst once took minutes of a single frame.
    auto* fx = Load(R"("duration": 1, "startLifetime": 10, "rateOverTime": 1e12, "maxParticles": 2000000000,
                       "bursts": [{"time": 0, "count": 2000000000}])");
    EXPECT_EQ(fx->maxParticles, 100000);
    EXPECT_EQ(fx->rateOverTime, 100000.f);
    EXPECT_EQ(fx->bursts.at(0).count, 100000);
    EXPECT_TRUE(app.Log().ContainsSubstring("\"count\" is 2000000000, outside 0..100000"));
    fx->maxParticles = 50; // as code may set it
    app.Step(3);
    EXPECT_EQ(fx->ParticleCount(), 50);
}
