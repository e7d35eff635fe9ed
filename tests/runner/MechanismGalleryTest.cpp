// The mechanism gallery, headless: it loads without a warning or an error, its racers reach the end
// marker and start again, and every mechanism is still where a player can reach it.
#include "support/TestApp.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "runner/mechanisms/Mechanisms.h"
#include "runner/mechanisms/PathMovementSystem.h"
#include "runner/racers/Racers.h"

#include <gtest/gtest.h>

#include <set>

using namespace engine;
using namespace runner;
using testing_support::TestApp;

// Collects the distinct kinds in sets, so a second object of the same kind cannot hide a missing
// one, then waits for four arrivals.
TEST(MechanismGallery, ShowsEveryKindAndTheRacersReachTheEnd) {
    TestApp app;
    ASSERT_TRUE(app.LoadShippedScene("MechanismGallery"));
    int arrived = 0;
    // The event belongs to the class, not to a manager, and the handler writes to a local
    // variable. It therefore has to be unsubscribed before the test returns.
    EventToken token = AICharacterManager::OnAIReachedEnd.Subscribe([&](AIFollower*) { ++arrived; });
    app.StepSeconds(0.2);
    std::set<MobileMechanismType> kinds;
    for (MobileMechanism* m : FindObjectsOfType<MobileMechanism>())
        kinds.insert(m->mobileMechanismType);
    EXPECT_EQ(kinds.size(), 8u);
    std::set<PathType> paths;
    for (PathMovementSystem* p : FindObjectsOfType<PathMovementSystem>()) {
        paths.insert(p->pathType);
        EXPECT_FALSE(p->currentPathPoints.empty()) << p->Name();
    }
    EXPECT_EQ(paths.size(), 6u);
    for (const char* name : {"Wave", "Shuttle", "BallLauncher", "Spinner", "Swing", "Turntable", "Prop"})
        EXPECT_NE(app.Find(name), nullptr) << name;
    // The limit is 20 seconds at 60 frames each. Arrivals are counted, so one quick racer may
    // supply several of the four.
    ASSERT_TRUE(app.StepUntil([&] { return arrived >= 4; }, 20 * 60)) << arrived << " racers arrived";
    AICharacterManager* manager = app.Find("Racers")->GetComponent<AICharacterManager>();
    // All four are still active, so racers are reused after they arrive, not removed.
    EXPECT_EQ(manager->ActiveAICount(), 4);
    for (AIFollower* ai : manager->ActiveAIs())
        EXPECT_FALSE(ai->hasReachedEnd) << "they loop back to the start";
    // Stricter than a search for errors: a single warning fails too.
    for (const auto& entry : app.Log().Entries())
        EXPECT_EQ(entry.level, LogLevel::Info) << entry.line;
    AICharacterManager::OnAIReachedEnd.Unsubscribe(token);
}
