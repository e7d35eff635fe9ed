// The runner's level flow, headless: the exit portal (next level, locked levels behind a video, random
// mode), the countdown and its time-over panel, the death panel, save points and the small level
// objects, the mode chooser and the side game's free coins. The level is a small arena that carries the
// shipped flow templates, as every level does.
#include "support/InterfaceCover.h"
#include "support/TestApp.h"

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/data/SceneManager.h"
#include "engine/physics3d/Collider.h"
#include "engine/physics3d/Contact.h"
#include "engine/platform/AndroidHost.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "runner/flow/CS.h"
#include "runner/flow/EndPanels.h"
#include "runner/flow/LevelMarkers.h"
#include "runner/flow/LevelObjects.h"
#include "runner/flow/MyChooseLevel.h"
#include "runner/flow/SceneButtons.h"
#include "runner/flow/Timers.h"
#include "runner/hub/GetMoney.h"
#include "runner/hub/JumpScene.h"
#include "runner/player/MonkeyMove.h"
#include "runner/tips/ShowTips.h"
#include "runner/tips/TipMask.h"
#include "shell/RewardNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

using namespace engine;
using namespace runner;
using testing_support::DrawnOver;
using testing_support::TestApp;

namespace {

// Builds the arena's JSON by splicing three values into fixed text. `isTest` becomes the flag of
// the Bridge's Constant. `levelUi` lands inside the object that references the LevelUi template
// and `extra` lands after the last object, so a non-empty value for either must begin with its own
// comma. Empty strings leave valid JSON.
std::string FlowArena(bool isTest, const std::string& extra, const std::string& levelUi) {
    return std::string(R"({"objects": [
  {"name": "Bridge", "components": [{"type": "Constant", "isTest": )") +
           (isTest ? "true" : "false") + R"(}, {"type": "RewardNode"}]},
  {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 3, -5]},
   "components": [{"type": "Camera", "orthographic": false}]},
  {"name": "Floor", "tag": "Ground", "transform": {"position": [0, -0.5, 0], "scale": [60, 1, 60]},
   "components": [{"type": "BoxCollider"}]},
  {"name": "Player", "tag": "Player", "transform": {"position": [0, 0.55, 0]},
   "components": [
     {"type": "Body", "freezeRotation": {"x": true, "y": true, "z": true}},
     {"type": "CapsuleCollider", "center": [0, 0.15, 0], "radius": 0.3, "height": 1.3},
     {"type": "MonkeyMove", "keyboardControls": false}]},
  {"template": "Runner/Flow/LevelUi")" +
           levelUi + R"(},
  {"template": "Runner/Flow/SavePoint", "transform": {"position": [10, 0, 10]}})" +
           extra + "]}";
}

// Carries the app and, for the simulated Android runs, the host that records calls. Each test
// loads a scene first and then drives it by sending events, clicking buttons and stepping frames.
// `host` stays null until Load is called with `android` set.
struct FlowTest : ::testing::Test {
    TestApp app;
    std::shared_ptr<ScriptedHost> host;

    // Loads the arena; `extra` adds objects, `android` makes videos wait for the host.
    void Load(const std::string& extra = "", bool android = false, const std::string& levelUi = "") {
        // The host goes in before the scene loads, so the level finds it from its first frame. The
        // same flag turns the Bridge's test mode off. With test mode on, a video counts as watched
        // without a call to Reward.
        if (android) {
            host = std::make_shared<ScriptedHost>();
            Platform::SimulateAndroid(host);
        }
        // Empty scenes stand in for the targets a portal can name, so a jump can be checked by the
        // active scene's name without loading a real level.
        for (int level = 2; level <= 9; ++level)
            app.RegisterScene("RunningScene" + std::to_string(level), R"({"objects": []})");
        app.RegisterScene("12 - Home", R"({"objects": []})");
        app.LoadScene("FlowArena", FlowArena(!android, extra, levelUi));
        app.Step(2);
    }
    // The platform, the time scale and the current settings are global and outlast the fixture.
    // Several tests end with the time scale at 0, and the next one would start with its game time
    // stopped.
    void TearDown() override {
        Platform::UseDesktop();
        Time::SetTimeScale(1);
        Settings::ResetCurrent();
    }
    // Looked up at each call, because loading a scene replaces the player and a kept pointer would
    // dangle.
    MonkeyMove* Player() { return app.Find("Player")->GetComponent<MonkeyMove>(); }
    Component* PlayerCollider() { return app.Find("Player")->GetComponent<Collider>(); }
    // False for an object that is missing as well as for one that is hidden, itself or through a
    // parent. A misspelt path therefore passes an EXPECT_FALSE, which is why tests often assert
    // the shown state first.
    bool Shown(std::string_view path) {
        SceneObject* o = app.Find(path);
        return o && o->ActiveInHierarchy();
    }
    // Compares the bare object name, not a path: "Clock" finds it where "LevelUi/Clock" would not.
    // The first match wins, and null comes back when there is none.
    SceneObject* Hidden(std::string_view path) { // finds inactive objects too
        for (SceneObject* o : World::Get().AllObjects(true))
            if (o->Name() == path)
                return o;
        return nullptr;
    }
    std::string ActiveScene() { return World::Get().ActiveScene()->name; }
    // Plays the part of a video watched to its end. The scripted host just counts the "openVideo"
    // call, so on simulated Android nothing is granted until a test calls this.
    void Reward() { app.Find("Bridge")->GetComponent<shell::RewardNode>()->RewardSuccess(); }
    // Buttons are looked up below the panel's "Panel" child. A failed ASSERT leaves this helper
    // but not the calling test, which goes on with the failure recorded.
    void Click(SceneObject* panel, std::string_view button) {
        ASSERT_TRUE(panel->FindChild(std::string("Panel/") + std::string(button)));
        panel->FindChild(std::string("Panel/") + std::string(button))->GetComponent<Button>()->Click();
    }
    // Text for Load's `extra`, hence the leading comma. The components entry sets `sceneIndex` on
    // the template's CS. The portal stands 20 units from the player, who stays near the origin, so
    // it fires when EnterPortal sends the event.
    std::string Portal(int sceneIndex) {
        return R"(, {"template": "Runner/Flow/ExitPortal", "transform": {"position": [0, 0, 20]},
                     "components": [{"type": "CS", "sceneIndex": )" +
               std::to_string(sceneIndex) + "}]}";
    }
    // Sends the trigger event straight to the portal instead of walking the player there, which
    // keeps movement and physics out of the result.
    CS* EnterPortal() {
        CS* cs = app.Find("ExitPortal")->GetComponent<CS>();
        ComponentEvents::TriggerEnter(cs, PlayerCollider());
        return cs;
    }
};

TEST_F(FlowTest, ExitPortalLeadsOnAndLockedLevelsWaitForAVideo) {
    struct Case {
        int sceneIndex;
        bool unlocked;  // "UnclockLevel" + sceneIndex before the run
        bool video;     // the portal asks for a video first
        const char* to; // where the portal leads
    };
    // Level 8 opens without its flag, level 9 needs a video unless its flag is set, and 19 lies
    // past the last level, so its portal leads to the hub.
    for (Case c : {Case{8, false, false, "RunningScene8"}, Case{9, false, true, "RunningScene9"},
                   Case{9, true, false, "RunningScene9"}, Case{19, false, false, "12 - Home"}}) {
        SCOPED_TRACE(c.sceneIndex);
        // A pass writes the unlock flag of the level it enters, so each pass starts from empty
        // prefs. Otherwise the flag from one level 9 case could decide the next.
        Prefs::DeleteAll();
        Prefs::SetInt("UnclockLevel" + std::to_string(c.sceneIndex), c.unlocked ? 1 : 0);
        Load(Portal(c.sceneIndex), true);
        // The badge announces the video, so it has to agree with what entering the portal does.
        EXPECT_EQ(Shown("ExitPortal/Badge"), c.video);
        EnterPortal();
        // Load makes a new host in each pass, so the count starts at 0 and covers this portal
        // alone.
        EXPECT_EQ(host->CallCount("openVideo"), c.video ? 1 : 0);
        if (c.video) {
            // Three frames are more than the single one a granted jump needs below, so staying in
            // the arena shows that the portal is really waiting.
            app.Step(3);
            EXPECT_EQ(ActiveScene(), "FlowArena") << "nothing loads before the video is watched";
            EXPECT_EQ(Prefs::GetInt("UnclockLevel9", 0), 0);
            Reward();
        }
        // A requested scene load is carried out by the next step, not inside the trigger event.
        app.Step();
        EXPECT_EQ(ActiveScene(), c.to);
        EXPECT_TRUE(app.Log().Contains(std::string("传送门跳转：") + c.to));
        // Entering a level stores its unlock flag, also for level 8, whose flag was 0 before.
        // Index 19 is left out because it led to the hub.
        if (c.sceneIndex <= 9) {
            EXPECT_EQ(Prefs::GetInt("UnclockLevel" + std::to_string(c.sceneIndex), 0), 1);
        }
        // Drops the simulated host so that the next pass sets up its own.
        Platform::UseDesktop();
    }
}

TEST_F(FlowTest, RandomModeDrawsOnlyUnlockedLevelsOtherThanTheOneJustPlayed) {
    Prefs::SetInt("LevelType", 1);
    // The portal to level 4 stands at the end of level 3. Level 3 is unlocked here on purpose, to
    // show that it is still kept out of the draw.
    for (int level : {2, 3, 5})
        Prefs::SetInt("UnclockLevel" + std::to_string(level), 1);
    Load(Portal(4));
    std::set<int> drawn;
    // Fixed seeds make the draws repeatable, and 200 of them are plenty for both candidates to
    // turn up. The set comparison then proves two things: 2 and 5 can each be drawn, and nothing
    // else is.
    for (int seed = 0; seed < 200; ++seed) {
        Random::Seed(static_cast<std::uint64_t>(seed));
        drawn.insert(CS::DrawRandomLevel(4));
    }
    EXPECT_EQ(drawn, (std::set<int>{2, 5}));

    // The portal makes its own draw, so either candidate is a correct destination.
    EnterPortal();
    app.Step();
    EXPECT_TRUE(ActiveScene() == "RunningScene2" || ActiveScene() == "RunningScene5") << ActiveScene();
}

TEST_F(FlowTest, RandomModeWithNothingToDrawTakesTheOrdinaryWay) {
    Prefs::SetInt("LevelType", 1);
    Prefs::SetInt("UnclockLevel3", 1); // the level just played: not drawn
    Load(Portal(4));
    // 0 is the answer for an empty draw. The portal must then fall back to its own `sceneIndex`,
    // here 4, instead of looking for a level 0.
    EXPECT_EQ(CS::DrawRandomLevel(4), 0);
    EnterPortal();
    app.Step();
    EXPECT_TRUE(app.Log().Contains("随机模式没有可去的已解锁关卡，改去第4关"));
    EXPECT_EQ(ActiveScene(), "RunningScene4");
}

TEST_F(FlowTest, ACountdownThatRunsOutStopsGameTimeUntilTheVideoAddsTime) {
    // The added components entry sets the template's EndTime to a 3 second countdown that runs
    // outside random mode too. Simulated Android makes the AddTime video wait for Reward.
    Load("", true, R"(, "components": [{"type": "EndTime", "maxTime": 3, "isNeedTimer": true}])");
    auto* text = Hidden("Clock")->FindChild("Time")->GetComponent<TextLabel>();
    EXPECT_TRUE(Shown("LevelUi/Clock"));
    // About 2.5 of the 3 seconds are left, and the clock drops the fraction, so it reads 2.
    app.StepSeconds(0.5);
    EXPECT_EQ(text->Text(), "2秒");
    // Runs past the remaining 2.5 seconds. The clock must stop at 0 and not go negative.
    app.StepSeconds(3);
    EXPECT_EQ(Time::TimeScale(), 0.f);
    EXPECT_TRUE(Shown("LevelUi/TimeOver"));
    EXPECT_EQ(text->Text(), "0秒");
    EXPECT_TRUE(app.Log().Contains("时间到，游戏暂停"));

    Click(app.Find("LevelUi/TimeOver"), "AddTime");
    ASSERT_EQ(host->CallCount("openVideo"), 1);
    // Frames go on while the time scale is 0, so these two seconds would reveal a panel that
    // closed or a clock that restarted by itself.
    app.StepSeconds(2);
    EXPECT_EQ(Time::TimeScale(), 0.f) << "game time waits for the video";
    EXPECT_TRUE(Shown("LevelUi/TimeOver"));

    Reward();
    // One frame after the reward the clock reads 2 again, which fits a refill of 3 seconds less
    // that frame with the fraction dropped. The 3.1 seconds further down are then enough to empty
    // it once more.
    app.Step();
    EXPECT_EQ(Time::TimeScale(), 1.f);
    EXPECT_FALSE(Shown("LevelUi/TimeOver"));
    EXPECT_EQ(text->Text(), "2秒");
    app.StepSeconds(3.1);
    EXPECT_EQ(Time::TimeScale(), 0.f) << "the added time runs out too";
}

TEST_F(FlowTest, TheLevelCountdownRunsOnlyInRandomModeOrWhenTheLevelAsks) {
    for (int levelType : {0, 1}) {
        SCOPED_TRACE(levelType);
        // Stored before the load, because the timer takes its decision while the level starts.
        // This load does not override EndTime, so the mode alone makes the difference between the
        // passes.
        Prefs::SetInt("LevelType", levelType);
        Load();
        EndTime* timer = app.Find("LevelUi")->GetComponent<EndTime>();
        EXPECT_EQ(timer->Running(), levelType == 1);
        EXPECT_EQ(Shown("LevelUi/Clock"), levelType == 1);
        // A second is too short for the random mode countdown to run out, so game time keeps
        // running in both passes.
        app.StepSeconds(1);
        EXPECT_EQ(Time::TimeScale(), 1.f);
    }
}

TEST_F(FlowTest, DeathOpensTheDeathPanelWithItsThreeWaysOn) {
    Load();
    MonkeyMove* player = Player();
    // Taken before the death, as the place the revive has to return to.
    Vec3 start = player->rePos;
    // 300 is three times the full health of 100, so one hit is certain to kill.
    player->DeductHealth(300);
    app.Step();
    SceneObject* panel = app.Find("LevelUi/Replay");
    ASSERT_TRUE(panel && panel->ActiveInHierarchy());
    EXPECT_EQ(Time::TimeScale(), 0.f);

    // Revive by video: back at the respawn position with full health, game time running.
    app.Find("Player")->GetTransform()->SetPosition(start + Vec3(6, 0, 6));
    // The arena is loaded in test mode here, so the video is granted without Reward. The player
    // was moved about 8.5 units off (6 along both x and z), so ending within 0.1 of the start
    // proves the return.
    Click(panel, "Revive");
    app.Step();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(Time::TimeScale(), 1.f);
    EXPECT_EQ(player->Health(), 100);
    EXPECT_LT(glm::length(app.Find("Player")->GetTransform()->Position() - start), 0.1f);

    // Standing on a "Missile" makes its top the revive anchor.
    player->CollisionPos = Vec3(3, 1.5f, 4);
    EXPECT_EQ(Replay::ReviveAnchor(*player), Vec3(3, 1.5f, 4));

    // A second death in the same scene reopens the same panel object, so the pointer from the
    // first death still holds. It must not be used after the jump to the hub.
    player->DeductHealth(300);
    app.Step();
    Click(panel, "Home");
    // The log line is written by the click itself, while the scene changes at the next step.
    EXPECT_TRUE(app.Log().Contains("返回MainMenu"));
    app.Step();
    EXPECT_EQ(ActiveScene(), "12 - Home");
    // The panel had stopped game time. Leaving through Home has to start it again, or the hub
    // would open frozen.
    EXPECT_EQ(Time::TimeScale(), 1.f);
}

TEST_F(FlowTest, DeathPutsAwayAPlaceTipShownAtThatMoment) {
    Load();
    runner::TipMask* mask = runner::TipMask::FindOrCreate();
    ASSERT_TRUE(mask);
    mask->ShowTip({540, 300}, 100, "Jump!", runner::FingerPlace::Right, [] {});
    app.Step();
    // Without this, the later check that the tip is gone would also pass if it had never appeared.
    ASSERT_TRUE(mask->IsShowing());
    Player()->DeductHealth(300);
    app.Step();
    EXPECT_FALSE(mask->IsShowing());
    SceneObject* panel = app.Find("LevelUi/Replay");
    EXPECT_TRUE(panel && panel->ActiveInHierarchy());
}

// A shipped level's end panels shade everything under them: the controls, the bars, the item buttons
// and the tutorial button.
TEST_F(FlowTest, EndPanelsOfALevelDrawAboveItsWholeInterface) {
    struct Case {
        const char* panel;
        std::function<void()> end;
    };
    // The endings are lambdas because their objects exist only after each pass has loaded the
    // level. A remaining time of 0.01 s is shorter than one frame (about 0.017 s), so the
    // countdown ends at the next step.
    const Case cases[] = {
        {"LevelUi/Replay", [&] { Player()->DeductHealth(300); }},
        {"LevelUi/TimeOver", [&] { app.Find("LevelUi")->GetComponent<EndTime>()->time = 0.01f; }},
    };
    Settings::Current().Set(ShowTips::SwitchSetting, false); // the spotlight tips rightly draw on top
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        // Random mode makes the level's countdown run. Without it, the TimeOver case would have no
        // timer to run out.
        Prefs::SetInt("LevelType", 1); // timed
        ASSERT_TRUE(app.LoadShippedScene("RunningScene2"));
        app.StepSeconds(3.5); // past the opening cover and the goal banner
        // The draw order check says something about this object only if it is present, so its
        // absence fails the test at once.
        ASSERT_TRUE(app.Find("XINSHOU"));
        c.end();
        app.Step(2);
        ASSERT_TRUE(Shown(c.panel));
        // DrawnOver lists what is drawn above the panel. Comparing with an empty list, instead of
        // testing for emptiness, makes a failure print the culprits.
        EXPECT_EQ(DrawnOver(app.Find(c.panel)), std::vector<std::string>{});
        // The panel left the time scale at 0. The next pass needs running game time to get past
        // the opening cover.
        Time::SetTimeScale(1);
    }
}

// A first level on a fresh install: the goal banner opens over the opening cover, clear of its title;
// the spotlight tips wait for the cover, as the controls they point at lie under it.
TEST_F(FlowTest, OverTheOpeningCoverTheGoalBannerShowsAndTheTipsWait) {
    ASSERT_TRUE(app.LoadShippedScene("RunningScene1"));
    app.Step(2);
    ASSERT_TRUE(app.Find("HintCanvas"));
    ASSERT_TRUE(Shown("LevelUi/Loading/Title"));
    EXPECT_EQ(DrawnOver(app.Find("LevelUi/Loading/Title")), std::vector<std::string>{});
    // Searches without creating. TipMask::FindOrCreate could supply the very object whose presence
    // is being tested.
    runner::TipMask* mask = FindObjectOfType<runner::TipMask>();
    ASSERT_TRUE(mask);
    EXPECT_FALSE(mask->IsShowing());
    // Outlasts the opening cover. The tip must be up once the cover is gone, so the two checks
    // below belong together.
    app.StepSeconds(1.6);
    ASSERT_FALSE(Shown("LevelUi/Loading"));
    EXPECT_TRUE(mask->IsShowing());
}

TEST_F(FlowTest, ALevelWithItsOwnRevivePopupOpensTheFlowPanelAtDeath) {
    // The developer scene carries the first level's interface (with "复活弹框") and the flow templates.
    ASSERT_TRUE(app.LoadShippedScene("FlowDemo"));
    app.Step(3);
    // Errors fail here, while warnings are let through. The check comes before the death, so it
    // covers the loading and the first frames.
    for (const auto& entry : app.Log().Entries())
        EXPECT_NE(entry.level, LogLevel::Error) << entry.line;
    Player()->DeductHealth(300);
    app.Step();
    EXPECT_TRUE(Shown("LevelUi/Replay"));
    // The level's own popup must stay closed, or two revive panels would be open at once. Its
    // parent is fetched with Hidden, which works whether or not it is active.
    EXPECT_FALSE(Hidden("复活弹框")->FindChild("Popup")->ActiveSelf());
    EXPECT_EQ(Time::TimeScale(), 0.f);
}

TEST_F(FlowTest, SavePointsCheckpointsAndLevelObjects) {
    // One arena holds all the objects, placed apart from each other. The coin field names its
    // corners in reverse, with B the larger on every axis, so the field has to sort each range
    // before it draws from it. The inactive objects are those that an event must switch on.
    Load(R"(,
  {"name": "A", "transform": {"position": [-2, 1, 30]}}, {"name": "B", "transform": {"position": [2, 3, 40]}},
  {"name": "Field", "components": [{"type": "Coins19Level", "pos1": "B", "pos2": "A",
                                    "coinPre": "Prefabs/Runner/HubCoin"}]},
  {"name": "Mover", "transform": {"position": [0, 0, 0]},
   "components": [{"type": "CubeMove", "targets": ["P1", "P2"], "moveSpeed": 2}]},
  {"name": "P1", "transform": {"position": [4, 0, 0]}}, {"name": "P2", "transform": {"position": [4, 0, 4]}},
  {"name": "Check", "components": [{"type": "BoxCollider", "isTrigger": true},
     {"type": "CHECKPOINT", "check1": "C1", "CHECK2": "C2", "moveback": "Back"}]},
  {"name": "C1"}, {"name": "C2"}, {"name": "Back", "active": false},
  {"name": "Runner", "tag": "checkp", "components": [{"type": "SphereCollider"}]},
  {"name": "Goal", "components": [{"type": "BoxCollider"}, {"type": "Target", "Win": "LevelUi/Win"}]},
  {"name": "End", "components": [{"type": "BoxCollider"}, {"type": "New_EndPos", "objs": ["Fireworks", "Banner"]}]},
  {"name": "Fireworks", "active": false}, {"name": "Banner", "active": false})");
    // Save point: the respawn position moves there, its flag turns green.
    SceneObject* save = app.Find("SavePoint");
    // The respawn position becomes the save point's own position, with y 0 and not the player's
    // standing height of 0.55.
    ComponentEvents::TriggerEnter(save->GetComponent<SavePoint>(), PlayerCollider());
    EXPECT_EQ(Player()->rePos, Vec3(10, 0, 10));
    EXPECT_TRUE(Shown("SavePoint/Reached"));

    // Goals: touching the goal shows the win panel, touching the end shows its objects.
    auto* goal = app.Find("Goal")->GetComponent<Target>();
    auto* end = app.Find("End")->GetComponent<New_EndPos>();
    // A contact made by hand, with both the object and its tag filled in as for a real touch by
    // the player.
    Contact touch;
    touch.other = app.Find("Player");
    touch.otherTag = "Player";
    ComponentEvents::ContactBegin(goal, touch);
    ComponentEvents::ContactBegin(end, touch);
    app.Step();
    EXPECT_TRUE(Shown("LevelUi/Win"));
    EXPECT_TRUE(Shown("Fireworks"));
    EXPECT_TRUE(Shown("Banner"));

    // Coin field: 100 coins inside the box.
    int coins = 0;
    // Counts every GetMoney in the world, so a coin placed elsewhere in the arena would break both
    // the range check and the total.
    for (GetMoney* coin : FindObjectsOfType<GetMoney>()) {
        Vec3 p = coin->GetTransform()->Position();
        EXPECT_TRUE(p.x >= -2 && p.x <= 2 && p.y >= 1 && p.y <= 3 && p.z >= 30 && p.z <= 40);
        ++coins;
    }
    EXPECT_EQ(coins, Coins19Level::CoinCount);

    // Waypoints: 2 units per second straight to P1, then on to P2, and back to P1 after the last.
    auto* mover = app.Find("Mover");
    auto at = [&](const Vec3& p) { return glm::distance(mover->GetTransform()->Position(), p); };
    auto* cube = mover->GetComponent<CubeMove>();
    // The 4 units to P1 take 2 seconds, or 120 frames, so 200 is a generous limit. The target
    // index changes on arrival.
    EXPECT_TRUE(app.StepUntil([&] { return cube->CurrentTarget() == 1; }, 200));
    // The mover counts as arrived inside ArriveDistance, and up to one more frame of travel, 2/60
    // or about 0.033 units, may be added before the test sees the change.
    EXPECT_LT(at({4, 0, 0}), CubeMove::ArriveDistance + 2.f / 60);
    EXPECT_NEAR(mover->GetTransform()->Position().z, 2.f / 60, 1e-3f) << "the first step towards P2";
    EXPECT_TRUE(app.StepUntil([&] { return cube->CurrentTarget() == 0; }, 200));
    EXPECT_LT(at({4, 0, 4}), CubeMove::ArriveDistance + 2.f / 60) << "after the last, the first again";

    // Checkpoint: only "checkp" objects count; the return marker shows for a second.
    auto* check = app.Find("Check")->GetComponent<CHECKPOINT>();
    // The player's tag is "Player", so this trigger must leave everything as it was. The next one
    // sends an object tagged "checkp".
    ComponentEvents::TriggerEnter(check, PlayerCollider());
    EXPECT_TRUE(Shown("C1"));
    ComponentEvents::TriggerEnter(check, app.Find("Runner")->GetComponent<Collider>());
    EXPECT_FALSE(Shown("C1"));
    EXPECT_FALSE(Shown("C2"));
    EXPECT_TRUE(Shown("Back"));
    app.StepSeconds(1.1);
    EXPECT_FALSE(Shown("Back"));
}

TEST_F(FlowTest, TheWayOnOpensAfterTheLevelTime) {
    Load(R"(, {"name": "Sheet", "components": [{"type": "TextLabel"},
               {"type": "Mod1LimitedTime", "nextScene_obj": "Exit", "levelTime": 2, "time_text": "Sheet"}]},
             {"name": "Exit"})");
    auto* text = app.Find("Sheet")->GetComponent<TextLabel>();
    // Exit is active in the arena's text, so it is the component that hides it at the start.
    EXPECT_FALSE(Hidden("Exit")->ActiveSelf());
    // The extra 0.05 s keeps the checks clear of the moment a second ends. About 1 second is left
    // here and none after the next step of 1 second.
    app.StepSeconds(1.05);
    EXPECT_EQ(text->Text(), "1");
    EXPECT_FALSE(Hidden("Exit")->ActiveSelf());
    app.StepSeconds(1);
    EXPECT_EQ(text->Text(), "0");
    EXPECT_TRUE(Hidden("Exit")->ActiveSelf());
}

TEST_F(FlowTest, TheOpeningBarFillsAndGoes) {
    Load();
    auto* bar = Hidden("Loading")->GetComponent<New_Loading2>();
    EXPECT_FALSE(bar->loadingOver);
    // `maxNum` is the filling time in seconds. The tolerance of 0.05 allows for the two frames
    // Load has already run.
    app.StepSeconds(bar->maxNum / 2);
    EXPECT_NEAR(Hidden("Loading")->FindChild("Bar/Fill")->GetComponent<Image>()->FillAmount(), 0.5f, 0.05f);
    app.StepSeconds(bar->maxNum / 2 + 0.1f);
    EXPECT_TRUE(bar->loadingOver);
    EXPECT_FALSE(Hidden("Loading")->ActiveSelf());
}

TEST_F(FlowTest, TheHubsRandomChallengeStartsARandomTimedRun) {
    ASSERT_TRUE(app.LoadShippedScene("12 - Home"));
    app.Step(2);
    auto* portal = app.Find("RandomPortal")->GetComponent<JumpScene>();
    ComponentEvents::TriggerEnter(portal, PlayerCollider());
    // The event itself stores the mode, before any step, so the next level already starts in
    // random mode.
    EXPECT_EQ(Prefs::GetInt("LevelType", 0), 1);
    EXPECT_TRUE(app.Log().Contains("触发场景跳转"));
}

// Builds on FlowTest for its lookups and its clean-up, but uses the shipped chooser scene instead
// of the arena. Splash is registered empty, as the place the chooser's buttons jump to.
struct ChooserTest : FlowTest {
    MyChooseLevel* chooser = nullptr;
    void Open() {
        app.RegisterScene("Splash", R"({"objects": []})");
        ASSERT_TRUE(app.LoadShippedScene("ChooseMode"));
        app.Step();
        chooser = app.Find("Canvas/Levels")->GetComponent<MyChooseLevel>();
    }
    bool Locked(int number) {
        return app.Find("Canvas/Levels/Level" + std::to_string(number))->FindChild("Lock")->ActiveSelf();
    }
};

TEST_F(ChooserTest, FirstUseLocksButtonsTwoToTenAndAVideoOpensOne) {
    Open();
    EXPECT_TRUE(app.Log().Contains("进入1"));
    EXPECT_TRUE(app.Log().Contains("读取数据"));
    EXPECT_FALSE(Locked(1));
    for (int n = 2; n <= 10; ++n)
        EXPECT_TRUE(Locked(n)) << n;
    // `select_one` holds the number of locked buttons, and the numbered keys hold their button
    // numbers in order: `select_one0` is 2 and `select_one8` is 10.
    EXPECT_EQ(Prefs::GetInt("select_one", -1), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Prefs::GetInt("select_one" + std::to_string(i), 0), i + 2);

    // Button 3 (temp 2) is locked: the test bridge's video unlocks it and enters.
    app.Find("Canvas/Levels/Level3")->GetComponent<Button>()->Click();
    EXPECT_TRUE(app.Log().Contains("temp:3\n select_one:8"));
    EXPECT_TRUE(app.Log().Contains("保存数据"));
    // Taking 3 out of the list closes the gap: the count falls from 9 to 8 and 4 moves up into
    // slot 1. `SelectedLevel` counts from 0, so button 3 is stored as 2.
    EXPECT_EQ(Prefs::GetInt("select_one", -1), 8);
    EXPECT_EQ(Prefs::GetInt("select_one0", 0), 2);
    EXPECT_EQ(Prefs::GetInt("select_one1", 0), 4);
    EXPECT_EQ(Prefs::GetInt("SelectedLevel", -1), 2);
    EXPECT_EQ(Prefs::GetInt("Scene", 0), 1);
    app.Step();
    EXPECT_EQ(ActiveScene(), "Splash");

    // The next visit reads the saved list.
    app.Log().Clear();
    Open();
    EXPECT_TRUE(app.Log().Contains("进入2"));
    EXPECT_FALSE(Locked(3));
    EXPECT_TRUE(Locked(2));
}

TEST_F(ChooserTest, ModesAndScenesButtons) {
    struct Case {
        const char* button;
        int scene; // "Scene" stored
    };
    for (Case c : {Case{"Canvas/Run", 2}, Case{"Canvas/Explore", 3}}) {
        SCOPED_TRACE(c.button);
        // Each click leaves for Splash, so the chooser has to be opened again before the next
        // button.
        Open();
        app.Find(c.button)->GetComponent<Button>()->Click();
        EXPECT_EQ(Prefs::GetInt("Scene", 0), c.scene);
        app.Step();
        EXPECT_EQ(ActiveScene(), "Splash");
    }
    Open();
    app.Find("Canvas")->AddComponent<Q1>()->Next(); // there is no scene "RunningScene"
    EXPECT_TRUE(app.Log().Contains("场景不存在：RunningScene"));
    // A jump to an unknown scene must leave nothing queued, so that the player stays where they
    // are.
    EXPECT_FALSE(SceneManager::HasPendingSceneLoad());
}

TEST_F(ChooserTest, FreeCoinsAddAThousandToTheBalanceBeforeTheVideo) {
    struct Case {
        int before, after;
    };
    // The old balance is brought into the range 0 to 999999999 before the 1000 is added. So -50
    // counts as 0 and gives 1000, and 1000000000 counts as 999999999 and gives 1000000999.
    for (Case c : {Case{0, 1000}, Case{-50, 1000}, Case{1000000000, 1000000999}}) {
        SCOPED_TRACE(c.before);
        // Stored before the scene opens, so the chooser starts from this balance.
        Prefs::SetInt("TotalCoinsEarned", c.before);
        Open();
        app.Find("Canvas/Coins/More")->GetComponent<Button>()->Click();
        // Checked with no step in between: the coins are stored and shown within the click.
        EXPECT_EQ(Prefs::GetInt("TotalCoinsEarned", 0), c.after);
        EXPECT_EQ(app.Find("Canvas/Coins/Amount")->GetComponent<TextLabel>()->Text(),
                  std::to_string(c.after));
    }
}

} // namespace
