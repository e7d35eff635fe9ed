// The endless track: a runner carried along a loop of three segments of different lengths (so a wrong
// segment in the swap rule shows), obstacles and their blood, stars, the distance counter, the hold 5
// units behind the furthest point and the game-over panel; then the shipped track played from the hub
// with an input script.
#include "support/InterfaceCover.h"
#include "support/TestApp.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics3d/Collider.h"
#include "engine/physics3d/Contact.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "runner/endless/MapItem.h"
#include "runner/endless/MapSwaper.h"
#include "runner/endless/Star.h"
#include "runner/player/MonkeyMove.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace engine;
using runner::MapItem;
using runner::MapSwaper;
using testing_support::DrawnOver;
using testing_support::TestApp;

namespace {

// Segments A (10 long, at z 180), B (20, at 170) and C (30, at 150): the loop is 60 long. A and C carry
// a star each. The runner has no body: the tests carry it by its transform.
constexpr const char* Loop = R"({"objects": [
  {"name": "A", "transform": {"position": [0, 0, 180]}, "components": [{"type": "MapItem", "mapsize": 10}],
   "children": [{"name": "StarA", "transform": {"position": [0, 1, -5]},
                 "components": [{"type": "SphereCollider", "isTrigger": true}, {"type": "Star"}]}]},
  {"name": "B", "transform": {"position": [2, -1, 170]}, "components": [{"type": "MapItem", "mapsize": 20}]},
  {"name": "C", "transform": {"position": [0, 0, 150]}, "components": [{"type": "MapItem", "mapsize": 30}],
   "children": [{"name": "Deep", "children": [{"name": "StarC", "transform": {"position": [0, 1, -9]},
                 "components": [{"type": "SphereCollider", "isTrigger": true}, {"type": "Star"}]}]}]},
  {"name": "Rock", "components": [{"type": "BoxCollider"}, {"type": "SceneEvent", "damage": 1.9}]},
  {"name": "Boulder", "components": [{"type": "BoxCollider"}, {"type": "SceneEvent", "damage": 3}]},
  {"name": "Crate", "components": [{"type": "BoxCollider"}]},
  {"name": "Stranger", "components": [{"type": "SphereCollider"}]},
  {"name": "Runner", "tag": "Player", "transform": {"position": [0, 0.5, 180]},
   "components": [{"type": "SphereCollider", "radius": 0.4},
                  {"type": "MapSwaper", "maps": ["A", "B", "C"], "s": "Hud/Blood", "die": "Hud/Die",
                   "t": "Hud/Die/Reason", "dis": "Hud/Distance", "summary": "Hud/Die/Summary"}]},
  {"name": "Hud", "rect": {}, "components": [{"type": "Canvas"}],
   "children": [
     {"name": "Blood", "rect": {}, "components": [{"type": "Slider", "minValue": 0, "maxValue": 5, "value": 5}]},
     {"name": "Distance", "rect": {}, "components": [{"type": "TextLabel", "text": ""}]},
     {"name": "Die", "active": false, "rect": {},
      "children": [{"name": "Reason", "rect": {}, "components": [{"type": "TextLabel"}]},
                   {"name": "Summary", "rect": {}, "components": [{"type": "TextLabel"}]}]}]}
]})";

struct EndlessTest : ::testing::Test {
    TestApp app;
    MapSwaper* track = nullptr;

    void SetUp() override {
        app.RegisterScene("12 - Home", R"({"objects": []})");
        app.LoadScene("Loop", Loop);
        track = app.Find("Runner")->GetComponent<MapSwaper>();
        ASSERT_NE(track, nullptr);
        app.Step();
    }
    Transform* Runner() { return app.Find("Runner")->GetTransform(); }
    // Carries the runner to z in steps of at most half a unit, one frame each.
    void RunTo(float z) {
        Vec3 p = Runner()->Position();
        while (p.z > z) {
            p.z = std::max(z, p.z - 0.5f);
            Runner()->SetPosition(p);
            app.Step();
        }
    }
    std::string Order() {
        std::string names;
        for (auto& m : track->maps)
            names += m.Get()->Name();
        return names;
    }
    float Z(const char* name) { return app.Find(name)->GetTransform()->Position().z; }
    void Hit(const char* obstacle) {
        Contact c;
        c.other = Ref<SceneObject>(app.Find(obstacle));
        c.otherTag = c.other.Get()->Tag();
        ComponentEvents::ContactBegin(track, c);
    }
    void TouchStar(SceneObject* s, const char* by) {
        ComponentEvents::TriggerEnter(s->GetComponent<runner::Star>(),
                                      app.Find(by)->GetComponent<Collider>());
    }
    std::string Text(const char* path) { return app.Find(path)->GetComponent<TextLabel>()->Text(); }
    SceneObject* Die() { return app.Find("Hud")->FindChild("Die"); } // found while hidden too
    float Blood() { return app.Find("Hud/Blood")->GetComponent<Slider>()->Value(); }
};

TEST_F(EndlessTest, EnablingMeasuresTheLoopFromTheRunner) {
    EXPECT_EQ(track->current, 180);
    EXPECT_EQ(track->max, 60);
    EXPECT_EQ(track->currentBlood, 5);
    EXPECT_EQ(track->maxz, 180);
    EXPECT_EQ(Text("Hud/Distance"), "0");
}

// A segment moves once the runner is half-way along the next one (current - first - half of second),
// by the whole loop, keeping x and y; the list turns round. After a full loop every segment has moved by
// -60 once and the order is the first one again.
TEST_F(EndlessTest, SegmentsAreRecycledInTrackOrder) {
    struct Case {
        float runTo;
        const char* order;
        float a, b, c, current;
    };
    const Case cases[] = {
        {160.1f, "ABC", 180, 170, 150, 180}, // 180 - 10 - 10 = 160 not reached yet
        {160.0f, "BCA", 120, 170, 150, 170}, {135.1f, "BCA", 120, 170, 150, 170}, // 170 - 20 - 15 = 135
        {135.0f, "CAB", 120, 110, 150, 150}, {115.1f, "CAB", 120, 110, 150, 150}, // 150 - 30 - 5 = 115
        {115.0f, "ABC", 120, 110, 90, 120}, // a full loop: each moved by -60 once
        {100.0f, "BCA", 60, 110, 90, 110},  // 120 - 10 - 10 = 100: the second lap begins alike
    };
    for (const Case& c : cases) {
        RunTo(c.runTo);
        SCOPED_TRACE(c.runTo);
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(Z("A"), c.a);
        EXPECT_EQ(Z("B"), c.b);
        EXPECT_EQ(Z("C"), c.c);
        EXPECT_EQ(track->current, c.current);
    }
    Vec3 b = app.Find("B")->GetTransform()->Position();
    EXPECT_EQ(b.x, 2);
    EXPECT_EQ(b.y, -1);
}

// Collected stars stay hidden until their own segment moves on ahead, then show again (a star deep
// among the children too); each pays one coin and counts for the run.
TEST_F(EndlessTest, StarsPayOnceAndComeBackWithTheirSegment) {
    Prefs::SetInt("New_Money", 10);
    SceneObject* a = app.Find("A/StarA");
    SceneObject* c = app.Find("C/Deep/StarC");
    TouchStar(c, "Stranger"); // no MapSwaper: nothing
    EXPECT_TRUE(c->ActiveSelf());
    TouchStar(a, "Runner");
    TouchStar(c, "Runner");
    EXPECT_EQ(Prefs::GetInt("New_Money", 0), 12);
    EXPECT_EQ(track->starsThisRun, 2);
    EXPECT_EQ(app.Find("A")->GetComponent<MapItem>()->stars.size(), 1u);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_FALSE(c->ActiveSelf());

    RunTo(160); // A moves on
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_FALSE(c->ActiveSelf());
    RunTo(115); // then B, then C
    EXPECT_TRUE(c->ActiveSelf());
}

// Obstacles cost their damage in whole points; a second one within two seconds costs nothing; the bar
// shows the new value and blinks one above it; plain colliders cost nothing.
TEST_F(EndlessTest, ObstaclesCostBloodWithTwoSecondsOfProtection) {
    Hit("Crate");
    EXPECT_EQ(track->currentBlood, 5);
    Hit("Rock"); // 1.9 counts as 1
    EXPECT_EQ(track->currentBlood, 4);
    std::vector<float> shown{Blood()};
    for (int f = 0; f < 60; ++f) { // one second, 60 frames
        app.Step();
        if (Blood() != shown.back())
            shown.push_back(Blood());
        if (f == 30)
            Hit("Boulder"); // within the two seconds
    }
    EXPECT_EQ(shown, (std::vector<float>{5, 4, 5, 4})) << "v + 1, v, v + 1, v at 0.2 s apart";
    EXPECT_EQ(track->currentBlood, 4);
    app.StepSeconds(1.1);
    Hit("Boulder");
    EXPECT_EQ(track->currentBlood, 1);
    EXPECT_FALSE(app.Log().Contains("DIE"));
}

TEST_F(EndlessTest, NoBloodLeftEndsTheRun) {
    Hit("Boulder");
    app.StepSeconds(2.05);
    Hit("Boulder");
    EXPECT_EQ(track->currentBlood, -1);
    EXPECT_TRUE(app.Log().Contains("DIE"));
    EXPECT_FALSE(Die()->ActiveSelf()) << "the panel comes with the next frame";
    app.Step();
    EXPECT_TRUE(Die()->ActiveSelf());
    EXPECT_EQ(Text("Hud/Die/Reason"), "体力耗尽");
    EXPECT_TRUE(track->IsOver());
    EXPECT_EQ(Time::TimeScale(), 0);
    EXPECT_TRUE(app.Log().Contains("无尽模式结束：体力耗尽，距离 0，星星 0"));
    app.LoadScene("Elsewhere", R"({"objects": []})"); // left without the panel's buttons
    EXPECT_EQ(Time::TimeScale(), 1);
}

TEST_F(EndlessTest, FallingOffEndsTheRunAndTheHubRestartsTime) {
    RunTo(170.6f);
    Vec3 p = Runner()->Position();
    p.y = -4.9f;
    Runner()->SetPosition(p);
    app.Step();
    EXPECT_FALSE(track->IsOver());
    p.y = -5.1f;
    Runner()->SetPosition(p);
    app.Step();
    EXPECT_EQ(Text("Hud/Die/Reason"), "掉下来了");
    EXPECT_EQ(Text("Hud/Die/Summary"), "距离 9 米    星星 0");
    EXPECT_EQ(Time::TimeScale(), 0);
    track->BackToHub();
    EXPECT_EQ(Time::TimeScale(), 1);
    app.Step();
    EXPECT_EQ(World::Get().ActiveScene()->name, "12 - Home");
}

// The counter reads 180 minus the furthest z, truncated; running back is held 5 units behind it.
TEST_F(EndlessTest, DistanceCountsTheFurthestPointAndRunningBackIsHeld) {
    RunTo(150.3f);
    EXPECT_EQ(Text("Hud/Distance"), "29");
    Vec3 p = Runner()->Position();
    p.z = 154.9f;
    Runner()->SetPosition(p);
    app.Step();
    EXPECT_FLOAT_EQ(Runner()->Position().z, 154.9f);
    p.z = 170;
    Runner()->SetPosition(p);
    app.Step();
    EXPECT_FLOAT_EQ(Runner()->Position().z, 155.3f);
    EXPECT_EQ(Text("Hud/Distance"), "29") << "going back does not count";
}

// A MapSwaper with no segments is not a track: it neither holds the player near z 0 nor ends a run.
TEST(EndlessTrack, WithoutSegmentsNothingHappens) {
    TestApp app;
    app.LoadScene("Bare", R"({"objects": [{"name": "Runner", "transform": {"position": [0, -8, 100]},
                                            "components": [{"type": "MapSwaper"}]}]})");
    app.Step(3);
    EXPECT_EQ(app.Find("Runner")->GetTransform()->Position().z, 100);
    EXPECT_FALSE(app.Find("Runner")->GetComponent<MapSwaper>()->IsOver());
}

// The hub's gate leads into the shipped track.
TEST(EndlessTrack, TheHubGateOpensTheTrack) {
    AppOptions options;
    options.inputFile =
        (std::filesystem::path(TESSARY_TESTS_DIR) / "fixtures/runner/hub_endless.txt").string();
    TestApp app(options);
    ASSERT_TRUE(app.LoadShippedScene("12 - Home"));
    ASSERT_TRUE(app.StepUntil([] { return World::Get().ActiveScene()->name == "EndlessTrack"; }, 600));
    EXPECT_TRUE(app.Log().Contains("进入无尽模式"));
    app.Step(30);
    auto* track = World::Get().FindWithTag("Player")->GetComponent<MapSwaper>();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->currentBlood, 5);
    EXPECT_EQ(track->maps.size(), 7u);
}

// A heal of the player fills the blood again (and stops a blink that would write the old value back).
TEST(EndlessTrack, HealingThePlayerRestoresTheBlood) {
    TestApp app;
    ASSERT_TRUE(app.LoadShippedScene("EndlessTrack"));
    app.Step();
    SceneObject* player = app.Find("Player");
    auto* track = player->GetComponent<MapSwaper>();
    track->TakeDamage(3);
    EXPECT_EQ(track->currentBlood, 2);
    player->GetComponent<runner::MonkeyMove>()->OnAddHealthChange(10);
    app.StepSeconds(1);
    EXPECT_EQ(track->currentBlood, 5);
    EXPECT_EQ(app.Find("GameCanvas/Blood")->GetComponent<Slider>()->Value(), 5);
}

// The shipped track under a script: a lap and a bit with the jumps timed to the track, one obstacle run
// into, stars on the way, every segment moved on ahead, then a fall into the sea and a retry.
TEST(EndlessTrack, AScriptedRunCollectsHitsRecyclesFallsAndRetries) {
    AppOptions options;
    options.inputFile =
        (std::filesystem::path(TESSARY_TESTS_DIR) / "fixtures/runner/endless_run.txt").string();
    TestApp app(options);
    ASSERT_TRUE(app.LoadShippedScene("EndlessTrack"));
    auto* track = app.Find("Player")->GetComponent<MapSwaper>();
    std::vector<float> start;
    for (int i = 0; i < 7; ++i)
        start.push_back(app.Find("Map" + std::to_string(i))->GetTransform()->Position().z);
    std::vector<int> blood{track->currentBlood};
    for (int f = 0; f < 2900 && !track->IsOver(); ++f) {
        app.Step();
        if (blood.back() != track->currentBlood)
            blood.push_back(track->currentBlood);
    }
    ASSERT_TRUE(track->IsOver());
    EXPECT_EQ(blood, (std::vector<int>{5, 4})) << "the crate, once";
    EXPECT_GT(track->Distance(), 270);
    EXPECT_LT(track->Distance(), 282) << "in the gap of the second lap";
    for (int i = 0; i < 7; ++i)
        EXPECT_LE(app.Find("Map" + std::to_string(i))->GetTransform()->Position().z, start[i] - 210) << i;
    EXPECT_GT(track->starsThisRun, 20);
    EXPECT_EQ(Prefs::GetInt("New_Money", 0), track->starsThisRun);
    EXPECT_TRUE(app.Log().Contains("无尽模式结束：掉下来了，距离 " + std::to_string(track->Distance()) +
                                   "，星星 " + std::to_string(track->starsThisRun)));
    EXPECT_EQ(app.Find("GameCanvas/Die/Panel/Reason")->GetComponent<TextLabel>()->Text(), "掉下来了");
    app.Step();
    ASSERT_TRUE(app.Find("GameCanvas/Die"));
    EXPECT_EQ(DrawnOver(app.Find("GameCanvas/Die")), std::vector<std::string>{}) << "the coin counter";

    app.Step(99); // the retry button
    auto* again = app.Find("Player")->GetComponent<MapSwaper>();
    ASSERT_NE(again, track);
    EXPECT_EQ(again->currentBlood, 5);
    EXPECT_EQ(again->Distance(), 0);
    EXPECT_EQ(Time::TimeScale(), 1);
    for (auto& e : app.Log().Entries())
        EXPECT_NE(e.level, LogLevel::Error) << e.line;
}

} // namespace
