// The PhysicsDemo developer scene, headless: it loads without a warning, the character stands, the balls
// and boxes come to rest, the riders stay on their platforms and the triggers log what enters them.
#include "support/TestApp.h"

#include "engine/core/Transform.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

TEST(PhysicsDemoScene, EverythingSettlesWhereTheSceneSays) {
    TestApp app;
    ASSERT_TRUE(app.LoadShippedScene("PhysicsDemo"));
    app.StepSeconds(5);
    for (auto& e : app.Log().Entries())
        EXPECT_EQ(e.level, LogLevel::Info) << e.line;

    auto at = [&](const char* path) { return app.Find(path)->GetTransform()->Position(); };
    EXPECT_NEAR(at("Player").y, 1, 0.05); // standing upright on the ground
    for (const char* thing : {"BallZone", "BallBouncy", "BallWater", "BoxC"})
        EXPECT_LT(at(thing).y, 1.6f) << thing; // came down to the ground
    // Each rider still stands on its deck (half its height above the deck's top) after a trip and a turn.
    const std::pair<const char*, float> riders[] = {{"MovingPlatform/Crate", 0.65f},
                                                    {"Turntable/Block", 0.75f}};
    for (auto [rider, height] : riders) {
        Transform* t = app.Find(rider)->GetTransform();
        EXPECT_NEAR(t->Parent()->InverseTransformPoint(t->Position()).y, height, 0.05f) << rider;
        EXPECT_NEAR(t->LocalPosition().x, rider[0] == 'M' ? 0 : 1.3f, 0.1f) << rider;
    }
    EXPECT_EQ(app.Log().Count("PhysicsDemo: BallZone entered Zone"), 1);
    EXPECT_EQ(app.Log().Count("PhysicsDemo: BallWater entered Water"), 1);
}
