// The computer-driven racers, headless, on a wide floor tagged "Ground": running from the start marker to
// the end marker, following the player at its three speeds, freeing themselves, the manager's counts and
// placements, the spawner's timing, placements and lifetimes, and the tuning panel's texts.
#include "support/TestApp.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics3d/Body.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"
#include "runner/racers/Racers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace runner;
using testing_support::TestApp;

namespace {

// Builds the scene text from a fixed part and the caller's fragment. The floor is 1 thick and
// centred at -0.5, so its top lies at height 0. The player stands at x = 40, well away from the
// line between the two markers. A non-empty fragment is joined with a leading comma, so it must be
// one or more JSON objects separated by commas, with no comma at the end.
std::string RacerArena(const std::string& objects, bool withPlayer = true) {
    std::string s = R"({"objects": [
  {"name": "Floor", "tag": "Ground", "transform": {"position": [0, -0.5, 0], "scale": [200, 1, 200]},
   "components": [{"type": "BoxCollider"}]},
  {"name": "AiStartPos", "transform": {"position": [0, 0.55, 0]}},
  {"name": "AiEndPos", "transform": {"position": [0, 0.55, 20]}})";
    if (withPlayer)
        s += R"(,
  {"name": "Player", "tag": "Player", "transform": {"position": [40, 0.55, 0]}})";
    return s + (objects.empty() ? "" : ",\n" + objects) + "\n]}";
}

// The racers' events are static members, so a handler outlives the scene and the test unless it is
// removed. Tests put their tokens in the list and TearDown removes them, which matters because the
// handlers hold references to local variables.
struct RacerTest : ::testing::Test {
    TestApp app;
    std::vector<EventToken> tokens;
    void Load(const std::string& objects, bool withPlayer = true) {
        app.LoadScene("Racers", RacerArena(objects, withPlayer));
    }
    void TearDown() override {
        // The list does not record which event a token came from, so both events are asked to drop
        // it.
        for (EventToken t : tokens) {
            AICharacterManager::OnAIReachedEnd.Unsubscribe(t);
            AISpawner::OnAISpawned.Unsubscribe(t);
        }
    }
    AICharacterManager* Manager() { return app.Find("Manager")->GetComponent<AICharacterManager>(); }
    // Drops the height, so that distances and speeds are measured along the ground and jumps do
    // not count.
    static Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
};

TEST_F(RacerTest, RacersRunFromTheStartMarkerToTheEndMarker) {
    Load(
        R"({"name": "Manager", "components": [{"type": "AICharacterManager", "aiTemplate": "Prefabs/Runner/Racer",
             "aiMode": "GoToEnd", "initialAICount": 3}]})");
    std::vector<std::string> arrived;
    // Subscribed before the first step, so that no arrival can be missed.
    tokens.push_back(
        AICharacterManager::OnAIReachedEnd.Subscribe([&](AIFollower* ai) { arrived.push_back(ai->Name()); }));
    app.Step(2);
    ASSERT_EQ(Manager()->ActiveAICount(), 3);
    EXPECT_NE(app.Find("AIFollower_3"), nullptr);
    EXPECT_TRUE(app.Log().Contains("AICharacterManager: 初始化完成"));
    // At 60 steps a second this allows ten seconds for the run of 20 units.
    ASSERT_TRUE(app.StepUntil([&] { return arrived.size() == 3; }, 10 * 60)) << arrived.size() << " arrived";
    for (AIFollower* ai : Manager()->ActiveAIs()) {
        EXPECT_TRUE(ai->hasReachedEnd);
        EXPECT_LE(glm::distance(Flat(ai->GetTransform()->Position()), Vec3(0, 0, 20)), 1.5f);
    }
    EXPECT_TRUE(app.Log().Contains("AIFollower_1 到达终点"));
    // Without a loop they stay where they arrived.
    app.StepSeconds(1);
    // Still three after another second: an arrival is reported once for each racer, not on every
    // step spent at the marker.
    EXPECT_EQ(arrived.size(), 3u);
}

TEST_F(RacerTest, ManagerPlacesCountsAndRemovesRacers) {
    Load(
        R"({"name": "Manager", "components": [{"type": "AICharacterManager", "aiTemplate": "Prefabs/Runner/Racer",
             "autoSpawnOnStart": false}]})");
    // No step has run since the load, so the manager has not initialised itself yet and answers
    // with a log line.
    Manager()->AddAI();
    EXPECT_TRUE(app.Log().Contains("AICharacterManager: 未初始化"));
    app.Step();
    AICharacterManager* m = Manager();
    ASSERT_TRUE(m->isInitialized);
    // A count is never negative, so -1 shows whether the event has fired at all.
    int lastCount = -1;
    // TearDown does not cover this event, so the test removes the handler itself on its last line.
    EventToken t = AICharacterManager::OnAICountChanged.Subscribe([&](int n) { lastCount = n; });
    const Vec3 player(40, 0.55f, 0);
    // Offsets from the player: the side alternates between 1 and -1, and every second racer starts
    // a new row 2 closer. Index 2 is therefore back at x = 1, with z = -5 + 2 = -3.
    const Vec3 expected[] = {{1, 0, -5}, {-1, 0, -5}, {1, 0, -3}, {-1, 0, -3}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m->SpawnPosition(i), player + expected[i]);
    // Nine are asked for, but the count stops at the maximum of 5, and the event reports the
    // number reached rather than the number requested.
    m->SetAICount(9);
    EXPECT_EQ(m->ActiveAICount(), 5);
    EXPECT_EQ(lastCount, 5);
    EXPECT_EQ(m->CreateAI(5), nullptr);
    EXPECT_TRUE(app.Log().Contains("AICharacterManager: 已达到最大AI数量 (5)"));
    // The point is the place of index 3, and names count from 1, hence number 4.
    EXPECT_EQ(m->GetNearestAI(player + Vec3(-1, 0, -3))->Name(), "AIFollower_4");
    EXPECT_EQ(m->ActiveAIs()[1]->aiColor, (Color{0, 1, 0, 1}));
    // A speed of 0 is raised to the lower limit of 0.1.
    m->SetAISpeed(0);
    EXPECT_FLOAT_EQ(m->ActiveAIs()[0]->moveSpeed, 0.1f);
    // A racer destroyed elsewhere leaves the list.
    Destroy(m->ActiveAIs()[0]->Owner());
    // The manager was not told about this removal; within a step it drops the racer and reports
    // the new count.
    app.Step();
    EXPECT_EQ(m->ActiveAICount(), 4);
    EXPECT_EQ(lastCount, 4);
    // A negative count acts like 0 and removes everyone. The list is empty at once, while the
    // objects are looked up by name after a further step.
    m->SetAICount(-1);
    EXPECT_EQ(m->ActiveAICount(), 0);
    EXPECT_EQ(lastCount, 0);
    app.Step();
    EXPECT_EQ(app.Find("AIFollower_2"), nullptr);
    AICharacterManager::OnAICountChanged.Unsubscribe(t);
}

TEST_F(RacerTest, FollowersRunFasterFarBehindAndStandWhenClose) {
    struct Case {
        float distance;
        float speed;
    };
    for (Case c : {Case{15, 7.5f}, Case{5, 5}, Case{1, 0}}) {
        SCOPED_TRACE(c.distance);
        // The racer starts on the player's line at x = 40 - distance, so at 25, 35 and 39, and has
        // to run towards positive x.
        Load(R"({"name": "Racer", "template": "Prefabs/Runner/Racer", "transform": {"position": [)" +
             std::to_string(40 - c.distance) +
             R"(, 0.55, 0]}, "components": [{"type": "AIFollower", "aiMode": "FollowPlayer"}]})");
        // The template's mode is overridden by the scene's own settings.
        AIFollower* ai = app.Find("Racer")->GetComponent<AIFollower>();
        ai->aiMode = AIFollower::AIMode::FollowPlayer;
        // Longer than the test lasts, so the racer that stands still at distance 1 is not taken
        // for a stuck one and pushed aside.
        ai->stuckDetectionTime = 100;
        ai->jumpForce = 0; // jumps high enough would take it out of the standing distance
        app.Step(2);
        Vec3 before = ai->GetTransform()->Position();
        app.StepSeconds(0.4);
        Vec3 moved = Flat(ai->GetTransform()->Position() - before);
        // In 0.4 s the expected ways are 7.5 * 0.4 = 3, 5 * 0.4 = 2 and 0, far enough apart for a
        // tolerance of 0.25 to tell the three speeds from each other.
        EXPECT_NEAR(glm::length(moved), c.speed * 0.4f, 0.25f);
        if (c.speed > 0) {
            EXPECT_GT(moved.x, 0) << "towards the player";
        }
    }
}

TEST_F(RacerTest, StuckRacerFreesItselfAndAMissingPlayerEndsIt) {
    Load(
        R"({"name": "Racer", "template": "Prefabs/Runner/Racer", "transform": {"position": [40, 0.55, -5]}},
  {"name": "Wall", "transform": {"position": [40, 1, -3.5], "scale": [6, 2, 1]}, "components": [{"type": "BoxCollider"}]})");
    AIFollower* ai = app.Find("Racer")->GetComponent<AIFollower>();
    ai->aiMode = AIFollower::AIMode::FollowPlayer;
    // With no speed of its own the racer makes no progress and counts as stuck. The wall, from z =
    // -4 to -3, also stands between it and the player at z = 0.
    ai->moveSpeed = 0;
    ASSERT_TRUE(app.StepUntil([&] { return app.Log().ContainsSubstring("Racer 卡住了"); }, 3 * 60));
    app.StepSeconds(0.05);
    Vec3 v = ai->GetComponent<Body>()->Velocity();
    EXPECT_GT(glm::length(Flat(v)), 1) << "a sideways push";
    EXPECT_TRUE(ai->isJumping);

    Load(R"({"name": "Racer", "template": "Prefabs/Runner/Racer"})", false);
    // Without a player the racer waits before it gives up: it is still there after 9.5 s and gone
    // after 10.5 s.
    app.StepSeconds(9.5);
    EXPECT_NE(app.Find("Racer"), nullptr);
    app.StepSeconds(1);
    EXPECT_EQ(app.Find("Racer"), nullptr);
    EXPECT_TRUE(app.Log().Contains("AIFollower: 找不到玩家，销毁AI"));
}

TEST_F(RacerTest, SpawnerPlacesRacersBehindThePlayerAndRespawnsAfterTheirLifetime) {
    Load(R"({"name": "Spawner", "components": [{"type": "AISpawner", "aiTemplate": "Prefabs/Runner/Racer",
             "aiLifetime": 2, "debugMode": true}]})");
    struct Spawn {
        double time;
        Vec3 at;
    };
    // Time and place are taken inside the event, because a racer starts moving afterwards.
    std::vector<Spawn> spawns;
    tokens.push_back(AISpawner::OnAISpawned.Subscribe([&](SceneObject* o) {
        spawns.push_back({Time::Elapsed(), o->GetTransform()->Position()});
    }));
    app.StepSeconds(1.1);
    ASSERT_EQ(spawns.size(), 3u);
    const Vec3 player(40, 0.55f, 0);
    const Vec3 expected[] = {{1.5f, 0, -8}, {-1.5f, 0, -5}, {1.5f, 0, -2}};
    for (int i = 0; i < 3; ++i) {
        // Times are measured from the first spawn, so the start-up does not matter. The tolerance
        // is slightly more than one step of 1/60 s.
        EXPECT_NEAR(spawns[i].time - spawns[0].time, 0.5 * i, 0.02);
        EXPECT_NEAR(glm::distance(spawns[i].at, player + expected[i]), 0, 1e-4);
    }
    EXPECT_TRUE(app.Log().ContainsSubstring("AISpawner: 生成AI Racer at (41.50, 0.55, -8.00)"));
    auto racers = [] { return FindObjectsOfType<AIFollower>().size(); };
    EXPECT_EQ(racers(), 3u);
    // Each lives 2 s; a replacement comes 1 s later.
    app.StepSeconds(1.2);
    // About 2.3 s have run: the first racer's 2 s are over, and its replacement is not due before
    // about 3 s.
    EXPECT_LT(racers(), 3u);
    app.StepSeconds(1.6);
    // At about 3.9 s the replacements for the first two racers, due near 3 s and 3.5 s, have come:
    // 3 + 2 = 5.
    EXPECT_GE(spawns.size(), 5u);
    // The counter covers every spawn so far, including racers that are already gone.
    EXPECT_EQ(app.Find("Spawner")->GetComponent<AISpawner>()->spawnedCount, static_cast<int>(spawns.size()));
}

TEST_F(RacerTest, TuningPanelShowsCountsAndLogsToggles) {
    Load(
        R"({"name": "Manager", "components": [{"type": "AICharacterManager", "aiTemplate": "Prefabs/Runner/Racer"}]},
  {"name": "Panel", "rect": {}, "components": [{"type": "Canvas"},
     {"type": "AIUIController", "aiCountText": "Panel/Count", "addButton": "Panel/Add", "followToggle": "Panel/Follow"}],
   "children": [{"name": "Count", "rect": {}, "components": [{"type": "TextLabel"}]},
                {"name": "Add", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
                {"name": "Follow", "rect": {}, "components": [{"type": "Image"}, {"type": "Toggle"}]}]})");
    // Gives the manager time to create its racers and the panel time to find the manager before
    // anything is read.
    app.Step(3);
    auto* ui = app.Find("Panel")->GetComponent<AIUIController>();
    ASSERT_TRUE(ui->isInitialized);
    EXPECT_EQ(app.Find("Panel/Count")->GetComponent<TextLabel>()->Text(), "AI数量: 2/5");
    app.Find("Panel/Follow")->GetComponent<Toggle>()->SetIsOn(false);
    EXPECT_TRUE(app.Log().Contains("跟随功能: 关闭"));
    // The first value is the count and the second the speed. Five is the maximum, so the add
    // button has to switch itself off.
    ui->ApplySettings({5, 9, 10, true, true, false});
    app.Step();
    EXPECT_EQ(app.Find("Panel/Count")->GetComponent<TextLabel>()->Text(), "AI数量: 5/5");
    EXPECT_FALSE(app.Find("Panel/Add")->GetComponent<Button>()->Interactable());
    EXPECT_FLOAT_EQ(ui->GetCurrentSettings().speed, 9);
    ui->OnSpeedChanged(3);
    app.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(Manager()->aiMoveSpeed, 3);
    // Index 4 is the last of the five, so the new speed has reached racers that were already
    // running, not just the manager's own setting.
    EXPECT_FLOAT_EQ(Manager()->ActiveAIs()[4]->moveSpeed, 3);
}

} // namespace
