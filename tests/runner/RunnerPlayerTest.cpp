// The runner's player controller, its items, bars and follow camera, headless, in a small arena: a
// floor tagged "Ground", the zero of fall damage at height 0, the level interface with the jump button,
// the revive popup, the fly toggle and the item buttons.
#include "support/TestApp.h"

#include "engine/core/Component.h"
#include "engine/core/JsonText.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/Prefs.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/input/Input.h"
#include "engine/physics3d/Body.h"
#include "engine/physics3d/Collider.h"
#include "engine/physics3d/Contact.h"
#include "engine/platform/AndroidHost.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Toggle.h"
#include "runner/items/HealthAndStaminaUI.h"
#include "runner/items/MoveCamera.h"
#include "runner/items/Pop.h"
#include "runner/items/PopUI.h"
#include "runner/player/DatDictionary.h"
#include "runner/player/FreezableMechanism.h"
#include "runner/player/GameCanvas.h"
#include "runner/player/Hazards.h"
#include "runner/player/MonkeyMove.h"
#include "shell/RewardNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;
using runner::MonkeyMove;
using testing_support::TestApp;

namespace {

// Builds the whole test level as text, with two things left open: the test mode of the bridge and
// the tag of the floor. Components find their parts by name or path, such as
// "GameCanvas/Health/Count", so a renamed object must be renamed in those settings too. The
// floor's top is at height 0, and the capsule's lower end starts at 0.55 + 0.15 - 0.65 = 0.05,
// just above it. The water lies 30 below, out of reach, so it acts when a test sends its event by
// hand.
std::string Arena(bool isTest, const std::string& floorTag = "Ground") {
    return std::string(R"({"objects": [
  {"name": "Bridge", "components": [{"type": "Constant", "isTest": )") +
           (isTest ? "true" : "false") + R"(}, {"type": "RewardNode"}]},
  {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 3, -5]},
   "components": [{"type": "Camera", "orthographic": false}]},
  {"name": "Floor", "tag": ")" +
           floorTag + R"(", "transform": {"position": [0, -0.5, 0], "scale": [40, 1, 40]},
   "components": [{"type": "BoxCollider"}]},
  {"name": "Axis", "transform": {"position": [0, 0, 0]}},
  {"name": "Water", "tag": "Water", "transform": {"position": [0, -30, 0]},
   "components": [{"type": "BoxCollider", "isTrigger": true}]},
  {"name": "Player", "tag": "Player", "transform": {"position": [0, 0.55, 0]},
   "components": [
     {"type": "Body", "freezeRotation": {"x": true, "y": true, "z": true}},
     {"type": "CapsuleCollider", "center": [0, 0.15, 0], "radius": 0.3, "height": 1.3},
     {"type": "MonkeyMove", "axis": "Axis", "keyboardControls": false,
      "datDictionaries": ["Items/Stamina", "Items/Fly", "Items/TimeFreeze"],
      "wingTemplates": ["Runner/Wings/Wing0"]}],
   "children": [{"template": "Runner/Outfits/Outfit0", "name": "Runner"}]},
  {"name": "GameCanvas", "rect": {},
   "components": [{"type": "Canvas"},
     {"type": "GameCanvas", "reYD": "复活弹框/Popup/Restart", "reAd": "复活弹框/Popup/Revive",
      "fly_toggle": "GameCanvas/FlyToggle"},
     {"type": "PopUI", "datDictionaries": ["Items/Health", "Items/Stamina", "Items/Fly",
                                           "Items/TimeFreeze"],
      "healthButtonData": {"button": "GameCanvas/Health", "buttonText": "GameCanvas/Health/Count",
                           "buttonImage": "GameCanvas/Health/Video"},
      "flyButtonData": {"button": "GameCanvas/Fly", "buttonText": "GameCanvas/Fly/Count",
                        "buttonImage": "GameCanvas/Fly/Video", "useTimeImage": "GameCanvas/Fly/Bar",
                        "useTimeText": "GameCanvas/Fly/Time"}},
     {"type": "HealthAndStaminaUI", "HealthBar": "GameCanvas/HealthBar", "StaminaBar": "GameCanvas/StaminaBar"}],
   "children": [
     {"name": "New_JumpBtn", "rect": {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-150, 150],
                                      "sizeDelta": [200, 200]},
      "components": [{"type": "Image"}, {"type": "Button"}]},
     {"name": "FlyToggle", "active": false, "rect": {}, "components": [{"type": "Image"}, {"type": "Toggle", "isOn": false}]},
     {"name": "HealthBar", "rect": {}, "components": [{"type": "Image", "imageType": "Filled"}]},
     {"name": "StaminaBar", "rect": {}, "components": [{"type": "Image", "imageType": "Filled"}]},
     {"name": "Health", "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [100, -100],
                                 "sizeDelta": [120, 120]},
      "components": [{"type": "Image"}, {"type": "Button"}],
      "children": [{"name": "Count", "rect": {}, "components": [{"type": "TextLabel"}]},
                   {"name": "Video", "rect": {}, "components": [{"type": "Image"}]}]},
     {"name": "Fly", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}],
      "children": [{"name": "Count", "rect": {}, "components": [{"type": "TextLabel"}]},
                   {"name": "Video", "rect": {}, "components": [{"type": "Image"}]},
                   {"name": "Bar", "rect": {}, "components": [{"type": "Image", "imageType": "Filled"}]},
                   {"name": "Time", "rect": {}, "components": [{"type": "TextLabel"}]}]}]},
  {"name": "复活弹框", "rect": {}, "components": [{"type": "Canvas"}],
   "children": [{"name": "Popup", "active": false, "rect": {},
     "children": [{"name": "Restart", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
                  {"name": "Revive", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]}]}]}
]})";
}

// Loads the arena and gives the tests short ways to send events to the player. The player pointer
// belongs to the scene loaded last, so it must not be kept across another Load. The host is null
// unless a test runs outside test mode.
struct PlayerTest : ::testing::Test {
    TestApp app;
    MonkeyMove* player = nullptr;
    std::shared_ptr<ScriptedHost> host;

    void Load(bool isTest = true, const std::string& floorTag = "Ground") {
        // Outside test mode a scripted Android host takes the platform's place. It is installed
        // before the scene loads, so components already meet it when they start.
        if (!isTest) {
            host = std::make_shared<ScriptedHost>();
            Platform::SimulateAndroid(host);
        }
        app.LoadScene("Arena", Arena(isTest, floorTag));
        player = app.Find("Player")->GetComponent<MonkeyMove>();
        ASSERT_NE(player, nullptr);
        // This half second also runs on the player's own clocks, so tests that measure time have
        // to count it.
        app.StepSeconds(0.5); // settles on the floor
    }
    // The platform is shared by the whole process. Going back to the desktop keeps a simulated
    // host from reaching the next test, and it runs after tests that installed none as well.
    void TearDown() override { Platform::UseDesktop(); }
    bool Logged(const std::string& line) { return app.Log().Contains(line); }
    // Searched for below its canvas, since the popup itself is inactive until the player dies.
    SceneObject* Popup() { return app.Find("复活弹框")->FindChild("Popup"); }
    // Hands the event straight to the player without moving anything, so the outcome does not
    // depend on the physics step or on where the trigger lies.
    void Enter(SceneObject* trigger) {
        ComponentEvents::TriggerEnter(player, trigger->GetComponent<Collider>());
    }
    // Simulates a contact that carries nothing but a tag, which is what the air wall handling
    // needs. A begin should be followed by an end with the same tag, or the player goes on
    // touching it.
    void Touch(const std::string& tag, bool begins) {
        Contact c;
        c.otherTag = tag;
        if (begins)
            ComponentEvents::ContactBegin(player, c);
        else
            ComponentEvents::ContactEnd(player, c);
    }
};

TEST_F(PlayerTest, StandsGroundedAndReportsItsBindings) {
    Load();
    EXPECT_TRUE(player->isGrounded);
    EXPECT_TRUE(Logged("跳跃按钮事件已重新绑定: New_JumpBtn"));
    EXPECT_TRUE(Logged("Connect"));
    EXPECT_FALSE(Popup()->ActiveSelf());
}

TEST_F(PlayerTest, AnInterfaceThatGoesAwayIsReplacedByTheNextOne) {
    Load();
    SceneObject* first = app.Find("GameCanvas");
    EXPECT_EQ(player->gameCanvas.Get(), first->GetComponent<runner::GameCanvas>());
    SceneObject* second = Instantiate(first);
    // The copy gets the same name, so a lookup by name alone could not tell the two apart. The
    // player must still keep the one it already has.
    second->SetName("GameCanvas");
    app.Step(2);
    EXPECT_EQ(player->gameCanvas.Get(), first->GetComponent<runner::GameCanvas>()) << "bound once";
    Destroy(first);
    // Once the bound interface is destroyed, the player finds the remaining one by itself within
    // two steps.
    app.Step(2);
    EXPECT_EQ(player->gameCanvas.Get(), second->GetComponent<runner::GameCanvas>());
}

TEST_F(PlayerTest, AJumpWhileTouchingAnAirWallOnlyClearsTheJump) {
    Load();
    Touch("AirWall", true);
    app.Log().Clear();
    // Set by hand, as if a jump were already running. The click clears it and does not log the
    // refusal for a running jump, so the wall is checked before the jump state.
    player->jump = true;
    player->OnJumpButtonClick();
    EXPECT_FALSE(player->jump);
    EXPECT_TRUE(Logged("OnJumpButtonClick: 跳跃按钮点击"));
    EXPECT_FALSE(Logged("OnJumpButtonClick: 正在跳跃中，无法再次跳跃"));
    EXPECT_TRUE(player->isGrounded) << "no jump started";

    Touch("AirWall", false);
    // The same click with the wall contact ended, to show that the contact alone held the jump
    // back.
    player->OnJumpButtonClick();
    EXPECT_TRUE(player->jump) << "away from the wall the jump starts";
}

TEST_F(PlayerTest, RefusedJumpsSayWhy) {
    Load();
    player->Jump();
    ASSERT_TRUE(player->jump);
    app.Log().Clear();
    // Jump and the button's handler each refuse with their own line; the handler's carries its
    // name in front.
    player->Jump();
    player->OnJumpButtonClick();
    EXPECT_TRUE(Logged("正在跳跃中，无法再次跳跃"));
    EXPECT_TRUE(Logged("OnJumpButtonClick: 正在跳跃中，无法再次跳跃"));

    app.Log().Clear();
    // No step has run since the jump began, so the body is still at the floor and the ray reports
    // ground. It is canJump alone that refuses here.
    player->TryJump(); // canJump is off while in the air
    EXPECT_TRUE(Logged("TryJump: canJump=False, IsGrounded()=True"));
    EXPECT_TRUE(Logged("TryJump条件不满足，无法执行Jump()"));
}

TEST_F(PlayerTest, TheDownwardRayAloneDoesNotLetTheJumpStart) {
    // With another tag the floor still carries the player, but the contact no longer sets
    // isGrounded. The ray does not look at the tag, so the flag and the method IsGrounded()
    // disagree.
    Load(true, "Untagged");
    ASSERT_FALSE(player->isGrounded);
    ASSERT_TRUE(player->IsGrounded()) << "the ray sees the floor";
    app.Log().Clear();
    // The button goes by the flag, so it refuses although the ray sees the floor.
    player->OnJumpButtonClick();
    EXPECT_TRUE(Logged("未接地，无法跳跃"));
    EXPECT_FALSE(player->jump);

    app.Log().Clear();
    // TryJump goes by canJump and the ray, so it passes its own check and calls Jump. Jump then
    // looks at the flag and refuses, which is why both the success line and the refusal appear.
    player->TryJump();
    EXPECT_TRUE(Logged("TryJump: canJump=True, IsGrounded()=True"));
    EXPECT_TRUE(Logged("TryJump条件满足，执行Jump()"));
    EXPECT_TRUE(Logged("未接地，无法跳跃"));
}

TEST_F(PlayerTest, NoLandingInTheFirstTenthOfASecondThenALandingOnTheGround) {
    Load();
    player->Jump();
    // The launch speed is about 1.2 * 10.95 = 13.15. Height grows with the square of the speed, so
    // the factor 1.2 turns a target height of 4 into 4 * 1.44 = 5.76, the apex named below.
    EXPECT_NEAR(app.Find("Player")->GetComponent<Body>()->Velocity().y, 1.2f * std::sqrt(120.f), 1e-3f);
    app.Step(5); // 0.083 s: the ray still reaches the floor
    EXPECT_TRUE(player->jump);
    // The ray would already report ground here. Without the waiting time a jump would end on the
    // step after it began.
    EXPECT_FALSE(Logged("落地检测成功，调用ResetJump()"));
    EXPECT_TRUE(Logged("跳跃状态切换，播放JUMP动画"));

    // The limit of 400 steps is about 6.7 s, far more than the jump takes, so a landing that is
    // never noticed fails here instead of hanging.
    ASSERT_TRUE(app.StepUntil([&] { return !player->jump; }, 400));
    EXPECT_TRUE(Logged("落地检测成功，调用ResetJump()"));
    EXPECT_TRUE(player->canJump);
    EXPECT_GE(player->currentMaxJumpHeight, 5) << "the apex is about 5.76 above the start";
    // After the landing currentPlayerY holds the peak of the jump, not the present height. This is
    // the value from which the water works out its damage.
    EXPECT_EQ(player->currentPlayerY, player->currentMaxJumpHeight);
}

// The cost grows faster than the height: 4 costs 4, 12 costs 24 (twice the height) and 25 costs 75
// (three times). A height of 7 costs 11, just over one and a half times. A negative height costs
// nothing. Health may go below zero on this path: 50 - 75 = -25, which counts as dead.
TEST_F(PlayerTest, WaterCostsByTheRecordedFallHeight) {
    struct Case {
        int height, health, after;
        bool dead;
    };
    for (Case c : std::vector<Case>{{12, 100, 76, false},
                                    {25, 100, 25, false},
                                    {4, 100, 96, false},
                                    {7, 100, 89, false},
                                    {25, 50, -25, true},
                                    {-3, 100, 100, false}}) {
        SCOPED_TRACE("from " + std::to_string(c.height));
        // A fresh level for each case, so the popup opened by a death and the changed health do
        // not carry over.
        Load();
        // A value that health cannot reach here, so a missing report does not pass for a correct
        // one.
        int reported = 1000;
        auto token = MonkeyMove::OnHealthChange.Subscribe([&](int h) { reported = h; });
        player->currentHealth = c.health;
        player->currentPlayerY = c.height;
        Enter(app.Find("Water"));
        MonkeyMove::OnHealthChange.Unsubscribe(token);
        EXPECT_EQ(player->currentHealth, c.after);
        // For a height that is not above 0 the test asks for unchanged health and leaves open
        // whether an event is sent.
        if (c.height > 0) {
            EXPECT_EQ(reported, c.after);
        }
        EXPECT_EQ(Popup()->ActiveSelf(), c.dead);
    }
}

TEST_F(PlayerTest, DeductHealthOf300LeavesExactlyNothingAndOpensTheRevivePopup) {
    Load();
    std::vector<int> reported;
    auto token = MonkeyMove::OnHealthChange.Subscribe([&](int h) { reported.push_back(h); });
    player->DeductHealth(30);
    // From 70 the hit would lead to -230. This path stops at 0 and also reports 0, unlike the
    // water, which lets health go negative.
    player->DeductHealth(300);
    MonkeyMove::OnHealthChange.Unsubscribe(token);
    EXPECT_EQ(player->currentHealth, 0);
    EXPECT_EQ(reported, (std::vector<int>{70, 0}));
    EXPECT_TRUE(Popup()->ActiveSelf());
}

TEST_F(PlayerTest, StaminaRegeneratesAfterItsPauseAndWaitsOutAPotion) {
    Load(); // 0.5 s of the first 2 s pause have run
    player->currentStamina = 50;
    // 0.5 + 1.4 = 1.9 s, just short of the 2 s pause.
    app.StepSeconds(1.4);
    EXPECT_EQ(player->currentStamina, 50) << "still paused";
    // Now 3.1 s have run: the pause ended at 2 s and the first full second after it brought 4
    // points, 50 + 4 = 54. The next 4 would come at about 4 s.
    app.StepSeconds(1.2);
    EXPECT_EQ(player->currentStamina, 54);

    // The first value multiplies the points per second, 4 * 2 = 8, and the second is how long that
    // lasts, 3 s.
    player->OnAddStaminaChange(2, 3);
    EXPECT_EQ(player->restoreStaminaCount, 8);
    app.StepSeconds(2.9);
    EXPECT_EQ(player->currentStamina, 54) << "nothing regenerates while the potion runs";
    // 3.1 s after the potion was taken its time is over and the rate is back at 4.
    app.StepSeconds(0.2);
    EXPECT_EQ(player->restoreStaminaCount, 4);
    // 6.2 s after the potion was taken: it ended at 3 s, the new pause ended at 5 s, and one
    // portion of 4 came at about 6 s.
    app.StepSeconds(3.1);
    EXPECT_EQ(player->currentStamina, 58) << "2 s pause, then 4 after one more second";
}

TEST_F(PlayerTest, TheFlyToggleIsHiddenAndOffWithoutAFlyItem) {
    Load();
    SceneObject* flyToggle = app.Find("GameCanvas")->FindChild("FlyToggle");
    auto* t = flyToggle->GetComponent<Toggle>();
    // Shown and switched on by force, with no fly time left. The player has to undo both within
    // one step.
    flyToggle->SetActive(true);
    t->SetIsOn(true);
    app.Step();
    EXPECT_FALSE(flyToggle->ActiveSelf());
    EXPECT_FALSE(t->IsOn());

    // One second of fly time. The toggle appears at once, but flying starts when it is switched
    // on.
    player->OnAddFlyChange(1);
    EXPECT_TRUE(flyToggle->ActiveSelf());
    t->SetIsOn(true);
    app.Step(2);
    auto* body = app.Find("Player")->GetComponent<Body>();
    EXPECT_FALSE(body->useGravity) << "flying";
    EXPECT_TRUE(player->wing) << "the wing shows while fly time remains";
    // Together with the two steps before, this is more than the one second granted, so the toggle
    // is hidden, switched off, and gravity returns.
    app.StepSeconds(1.1);
    EXPECT_FALSE(flyToggle->ActiveSelf());
    EXPECT_FALSE(t->IsOn());
    EXPECT_TRUE(body->useGravity);
    // The wing is taken away one step after the flight has ended, so it is checked separately.
    app.Step();
    EXPECT_FALSE(player->wing);
}

TEST_F(PlayerTest, AVideoReviveClosedEarlyRestoresHealthButDoesNotMove) {
    // Outside test mode the host merely records that a video was asked for. Its end has to be
    // reported by hand, which lets the test look at the time in between.
    Load(false);
    Vec3 start = player->rePos;
    player->DeductHealth(300);
    // About 7.07 away from the start, so staying here and being moved back are easy to tell apart.
    app.Find("Player")->GetComponent<Body>()->SetPosition(start + Vec3(5, 0, 5));
    app.Step();
    // The click itself restores health and stamina and closes the popup, before any reward is
    // reported.
    app.Find("复活弹框")->FindChild("Popup/Revive")->GetComponent<Button>()->Click();
    EXPECT_EQ(player->currentHealth, 100);
    EXPECT_EQ(player->currentStamina, 100);
    EXPECT_FALSE(Popup()->ActiveSelf());
    EXPECT_EQ(host->CallCount("openVideo"), 1);
    app.Step();
    // The limit of 4 leaves room for the body to settle during the steps, yet it is far from the
    // start.
    EXPECT_GT(glm::length(app.Find("Player")->GetTransform()->Position() - start), 4.f);

    // Reports the finished video through the same component that the scene's bridge carries. This,
    // not the click, is what moves the player to rePos.
    app.Find("Bridge")->GetComponent<shell::RewardNode>()->RewardSuccess();
    EXPECT_LT(glm::length(app.Find("Player")->GetTransform()->Position() - start), 0.01f)
        << "a finished video moves the player back";
}

TEST_F(PlayerTest, TheRestartButtonReloadsTheLevel) {
    Load();
    player->DeductHealth(300);
    app.Find("复活弹框")->FindChild("Popup/Restart")->GetComponent<Button>()->Click();
    // The line is written during the click itself, so no step is needed before the check.
    EXPECT_TRUE(Logged("原点复活"));
}

TEST_F(PlayerTest, ATutorialOpensOnlyWhenTheLevelHasOne) {
    Load();
    auto* canvas = app.Find("GameCanvas")->GetComponent<runner::GameCanvas>();
    // A level without a holder of that name is a normal case: the call leaves a log line and
    // changes nothing.
    canvas->OpenTutorial();
    EXPECT_TRUE(Logged("[GameCanvas] 未找到名为 xsjc 的对象或其没有子物体"));
    // The tutorial is found by the holder's name, and what gets shown is its child. The child
    // starts inactive, so the call has something to change.
    SceneObject* holder = SceneObject::Create("xsjc");
    SceneObject* guide = SceneObject::Create("Guide", holder);
    guide->SetActive(false);
    canvas->OpenTutorial();
    EXPECT_TRUE(guide->ActiveSelf());
}

TEST_F(PlayerTest, ShrinkingAndDeathWaterActOnThePlayerOnly) {
    Load();
    // The water's object merely serves as a carrier for the two components. Events go directly to
    // the component under test, so the player's own water handling is not involved.
    SceneObject* zone = app.Find("Water");
    auto* zoom = zone->AddComponent<runner::ZoomPlayer>();
    auto* playerCollider = app.Find("Player")->GetComponent<Collider>();
    struct Case {
        float zoomNum, speed, jumpHeight, offset, fieldOfView;
    };
    auto* camera = Camera::Main();
    // The scale follows zoomNum exactly, while the other values come in two sets: 0.5 and 2 both
    // give the reduced speed, jump, offset and view, and 1 brings the normal ones back. It stands
    // last, so it also shows that a change can be undone.
    for (Case c : std::vector<Case>{{0.5f, 2.5f, 2, 0.8f, 25}, {2, 2.5f, 2, 0.8f, 25}, {1, 5, 4, 1.5f, 60}}) {
        zoom->zoomNum = c.zoomNum;
        ComponentEvents::TriggerEnter(zoom, playerCollider);
        EXPECT_EQ(app.Find("Player")->GetTransform()->LocalScale(), Vec3(c.zoomNum)) << c.zoomNum;
        EXPECT_EQ(player->speed, c.speed) << c.zoomNum;
        EXPECT_EQ(player->jumpTargetHeight, c.jumpHeight) << c.zoomNum;
        EXPECT_EQ(player->offset1, c.offset) << c.zoomNum;
        EXPECT_EQ(camera->fieldOfView, c.fieldOfView) << c.zoomNum;
    }

    auto* death = zone->AddComponent<runner::DeathWater>();
    death->endUi = Popup();
    // The floor's collider has no effect; time must keep running.
    ComponentEvents::TriggerEnter(death, app.Find("Floor")->GetComponent<Collider>());
    EXPECT_EQ(Time::TimeScale(), 1.f) << "only the player";
    ComponentEvents::TriggerEnter(death, playerCollider);
    EXPECT_EQ(Time::TimeScale(), 0.f);
    EXPECT_TRUE(Popup()->ActiveSelf());
    // The time scale is global. Left at 0, it would stop the clock for whatever runs next in this
    // process.
    Time::SetTimeScale(1);
}

TEST_F(PlayerTest, ALevelItemGivesItsEffectToThePlayerWhoeverTouchesIt) {
    Load();
    struct Case {
        const char* record;
        const char* display;
    };
    for (Case c : std::vector<Case>{{"Items/Health", "HealthPickup"}, {"Items/Fly", "FlyPickup"}}) {
        SceneObject* item = SceneObject::Create("Item");
        // The item stays inactive while it is put together, so its component does not start before
        // the record and the displays are set.
        item->SetActive(false);
        auto* pop = item->AddComponent<runner::Pop>();
        pop->datDictionary = runner::DatDictionary::LoadResource(c.record);
        // All four displays are on offer, so the right child can appear only if the record's kind
        // selects it.
        pop->objs = {Resources::Load<Template>("Prefabs/Runner/HealthPickup"),
                     Resources::Load<Template>("Prefabs/Runner/StaminaPickup"),
                     Resources::Load<Template>("Prefabs/Runner/FlyPickup"),
                     Resources::Load<Template>("Prefabs/Runner/TimeFreezePickup")};
        item->SetActive(true); // created with its record: shows the display of its kind
        EXPECT_NE(item->FindChild(c.display), nullptr) << c.record;
        player->currentHealth = 50;
        // The floor touches the item, not the player, and the effect still goes to the player.
        ComponentEvents::TriggerEnter(pop, app.Find("Floor")->GetComponent<Collider>());
        app.Step();
        EXPECT_EQ(app.Find("Item"), nullptr) << "taken";
    }
    // Health is set back to 50 in every round, so this speaks of the last one, the fly item.
    EXPECT_EQ(player->currentHealth, 50) << "the fly item heals nothing";
    EXPECT_GT(player->flyTime, 0);
}

// Test doubles of the moving mechanisms the freeze slows.
struct FakeTrap : Component, runner::FreezableMechanism {
    float magnification = 1;
    Kind FreezeKind() const override { return Kind::Trap; }
    // Ignores the power it is given, so the test can tell that a trap decides for itself how much
    // it slows.
    void SlowDown(float) override { magnification = 0.5f; }
    void RestoreSpeed() override { magnification = 1; }
};
// Keeps the speed it had before slowing and counts the calls. Slowing it twice would be visible:
// the second call would remember 45 instead of 90, and restoring would then leave it at 45.
struct FakeRotor : Component, runner::FreezableMechanism {
    float rotationSpeed = 90, remembered = 0;
    int slowed = 0;
    Kind FreezeKind() const override { return Kind::Speeds; }
    void SlowDown(float power) override {
        ++slowed;
        remembered = rotationSpeed;
        rotationSpeed *= power;
    }
    void RestoreSpeed() override { rotationSpeed = remembered; }
};

TEST_F(PlayerTest, ATimeFreezeOverTrapsOnlyHalvesThemAndReportsItsEndOnce) {
    Load();
    auto* trap = app.Find("Floor")->AddComponent<FakeTrap>();
    int ends = 0, running = 0;
    auto token = MonkeyMove::OnUsePopTime.Subscribe([&](const runner::DatDictionary* d, float, bool on) {
        // Other items report their time through the same event, and the record may be null, so the
        // handler first picks out the time freeze.
        if (d && d->GetKind() == runner::DatDictionary::Kind::TimeFreeze)
            (on ? running : ends) += 1;
    });
    // The first value is the power, the second the duration in seconds.
    player->UpdateTimeFreezeBar(20, 1);
    app.Step();
    EXPECT_EQ(trap->magnification, 0.5f) << "whatever the power";
    EXPECT_FALSE(player->isTimeFreeze) << "traps do not mark the mechanisms as slowed";
    app.StepSeconds(1.2);
    EXPECT_EQ(trap->magnification, 1.f);
    // Steps go on for about 0.2 s after the end, so an end reported on every step would be counted
    // several times.
    EXPECT_EQ(ends, 1);
    // While it runs, the freeze reports again and again, which is what keeps a bar moving.
    EXPECT_GT(running, 1);
    EXPECT_TRUE(Logged("时间凝固道具开始倒计时"));
    MonkeyMove::OnUsePopTime.Unsubscribe(token);
}

TEST_F(PlayerTest, ATimeFreezeSlowsSpeedMechanismsOnceByItsPower) {
    Load();
    auto* rotor = app.Find("Floor")->AddComponent<FakeRotor>();
    player->UpdateTimeFreezeBar(50, 0.5f);
    // Five steps within the freeze, but the mechanism must be slowed on the first alone. A power
    // of 50 becomes the factor 0.5, so 90 * 0.5 = 45.
    app.Step(5);
    EXPECT_EQ(rotor->rotationSpeed, 45.f);
    EXPECT_EQ(rotor->slowed, 1);
    EXPECT_TRUE(player->isTimeFreeze);
    // Past the 0.5 s of the freeze: the remembered speed of 90 is back and the mark is cleared, so
    // another freeze can slow it again.
    app.StepSeconds(0.6);
    EXPECT_EQ(rotor->rotationSpeed, 90.f);
    EXPECT_FALSE(player->isTimeFreeze);
}

TEST_F(PlayerTest, AnEmptyItemButtonAsksForAVideoAndKeepsTheStockForTheNextUse) {
    // Must be stored before the level loads, because the buttons take their stock from there when
    // they start.
    Prefs::SetInt("HealthPopQuantity", 1);
    Load();
    auto* ui = app.Find("GameCanvas")->GetComponent<runner::PopUI>();
    SceneObject* button = app.Find("GameCanvas")->FindChild("Health");
    SceneObject* video = button->FindChild("Video");
    SceneObject* count = button->FindChild("Count");
    EXPECT_TRUE(count->ActiveSelf());
    EXPECT_EQ(count->GetComponent<TextLabel>()->Text(), "1");

    player->currentHealth = 50;
    button->GetComponent<Button>()->Click(); // the last one
    // The item gives 30: 50 + 30 = 80. The stock falls to 0 and is saved during the same click,
    // and the button changes from its count to the video sign.
    EXPECT_EQ(player->currentHealth, 80);
    EXPECT_EQ(Prefs::GetInt("HealthPopQuantity", -1), 0);
    EXPECT_TRUE(video->ActiveSelf());
    EXPECT_FALSE(count->ActiveSelf());
    EXPECT_TRUE(Logged("使用道具: 30"));

    button->GetComponent<Button>()->Click(); // no stock: a video, granted at once in test mode
    // The video brings one item into stock and does not use it, so health stays at 80 until the
    // next click.
    EXPECT_EQ(player->currentHealth, 80);
    EXPECT_EQ(ui->healthButtonData.quantity, 1);
    EXPECT_EQ(Prefs::GetInt("HealthPopQuantity", -1), 0) << "written at the next use";
    EXPECT_TRUE(video->ActiveSelf()) << "shown at the next refresh";
    app.Step(); // the fly clock's end report refreshes every button
    EXPECT_FALSE(video->ActiveSelf());
    EXPECT_EQ(count->GetComponent<TextLabel>()->Text(), "1");

    button->GetComponent<Button>()->Click();
    // 80 + 30 would be 110; health stops at its maximum of 100.
    EXPECT_EQ(player->currentHealth, 100);
    EXPECT_EQ(Prefs::GetInt("HealthPopQuantity", -1), 0);
}

TEST_F(PlayerTest, TheBarsFillOverAFixed100) {
    Load();
    // A maximum of 200 tells the two ways of filling apart: 40 over the maximum would be 0.2, over
    // the fixed 100 it is 0.4.
    player->maxHealth = 200;
    auto* bars = app.Find("GameCanvas")->GetComponent<runner::HealthAndStaminaUI>();
    player->DeductHealth(60); // 100 - 60 = 40
    EXPECT_FLOAT_EQ(bars->HealthBar->FillAmount(), 0.4f);
    // Called directly, without going through the player: 30 / 100 = 0.3.
    bars->UpdateStaminaBar(30);
    EXPECT_FLOAT_EQ(bars->StaminaBar->FillAmount(), 0.3f);
}

// ---- follow camera ------------------------------------------------------------------------------------

struct CameraTest : PlayerTest {
    runner::MoveCamera* camera = nullptr;
    // The arena's camera object has no follow component of its own, so it is added here, with
    // known angles: x turns the view around the player and y raises it.
    void SetUp() override {
        Load();
        SceneObject* cam = app.Find("Main Camera");
        camera = cam->AddComponent<runner::MoveCamera>();
        camera->x = -90;
        camera->y = 20;
    }
};

TEST_F(CameraTest, ElevationStopsAtFiftyAboveAndTenBelow) {
    // Far more than any real drag, so the result is exactly the limit and does not depend on how
    // sensitive the drag is.
    camera->ApplyDrag({0, 100000}, 1);
    EXPECT_EQ(camera->y, runner::MoveCamera::MaxElevation);
    camera->ApplyDrag({0, -100000}, 1);
    EXPECT_EQ(camera->y, runner::MoveCamera::MinElevation);
}

TEST_F(CameraTest, OnlyADragOnTheRightHalfOutsideTheInterfaceTurnsTheView) {
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    // The middle itself already belongs to the right half: 0.49 of the width is outside, 0.5 is
    // inside.
    EXPECT_FALSE(camera->IsInRightScreenArea(w * 0.49f, 10));
    EXPECT_TRUE(camera->IsInRightScreenArea(w * 0.5f, 10));

    struct Drag {
        Vec2 from;
        bool turns;
    };
    // The third drag starts in the right half, but at the centre of the jump button, which is
    // anchored 150 in from the lower right corner. The interface keeps that drag for itself.
    for (Drag d : std::vector<Drag>{{{w * 0.25f, h * 0.5f}, false},
                                    {{w * 0.75f, h * 0.5f}, true},
                                    {{w - 150, 150}, false}}) { // on the jump button
        // Taken anew for each drag, because the one before may have turned the view.
        float before = camera->x;
        // Press, movement and release fall on separate steps, so the camera first sees where the
        // finger went down and then how far it moved.
        app.Press(d.from);
        app.Step();
        Input::PointerMove(d.from + Vec2(120, 0));
        app.Step();
        app.Release(d.from + Vec2(120, 0));
        app.Step();
        EXPECT_EQ(camera->x != before, d.turns) << d.from.x << ", " << d.from.y;
    }
}

TEST_F(CameraTest, AnObstacleBringsTheCameraInFrontOfItWithinItsLimits) {
    // The view is aimed 1.5 above the player's position, not at its feet.
    Vec3 aim = app.Find("Player")->GetTransform()->Position() + Vec3(0, 1.5f, 0);
    Vec3 back = runner::MoveCamera::GetDirection(-90, 0); // towards -z
    // With nothing in the way the full distance is allowed.
    EXPECT_FLOAT_EQ(camera->CanSeePlayer(aim, back), runner::MoveCamera::distance);

    SceneObject* wall = SceneObject::Create("Wall");
    wall->GetTransform()->SetLocalScale({6, 6, 0.2f});
    wall->AddComponent<BoxCollider>();
    struct Case {
        float wallZ, expected;
    };
    // The wall is 0.2 thick and the camera keeps 0.15 in front of it. At 2 its near face is at
    // 1.9, which leaves 1.75. At 0.45 it would leave 0.35 - 0.15 = 0.2, so the minimum distance
    // takes over.
    for (Case c : std::vector<Case>{{-2.f, 2.f - 0.1f - 0.15f}, {-0.45f, runner::MoveCamera::MinDistance}}) {
        wall->GetTransform()->SetPosition({0, aim.y, aim.z + c.wallZ});
        EXPECT_NEAR(camera->CanSeePlayer(aim, back), c.expected, 0.02f) << c.wallZ;
    }
    // The wall is still at the place of the last case. CanSeePlayer merely gives the allowed
    // distance; the camera itself moves there over several steps, and the mark for that movement
    // must go off once it has arrived.
    app.StepSeconds(2);
    EXPECT_NEAR(camera->currentDistance, runner::MoveCamera::MinDistance, 0.01f);
    EXPECT_FALSE(camera->isAdjustingDistance);
}

} // namespace

namespace {

TEST(JumpButtonTouches, AFingerDownOnTheButtonJumpsAndOneThatSlidesOffIsForgotten) {
    // The touches come from a recorded file that has to be given when the app is created, so this
    // test does without the fixture. The step counts below follow the frames in that file and must
    // change along with it.
    TestApp app(AppOptions{.inputFile = TESSARY_TESTS_DIR "/fixtures/runner/jump_button_touch.txt"});
    app.LoadScene("Arena", Arena(true));
    auto* player = app.Find("Player")->GetComponent<MonkeyMove>();
    app.Step(41);
    EXPECT_TRUE(app.Log().Contains("触摸0按下跳跃按钮 at (930.0, 150.0)"));
    EXPECT_TRUE(player->jump);
    // A finger that went down on the button is kept by its number until it is lifted or slides
    // off.
    EXPECT_TRUE(player->activeTouches.contains(0));
    app.Step(10);
    EXPECT_TRUE(app.Log().Contains("触摸0释放跳跃按钮"));
    app.Step(2);
    EXPECT_TRUE(app.Log().Contains("触摸1按下跳跃按钮 at (900.0, 170.0)"));
    // The second finger left the button before it was lifted, so it is no longer kept and its
    // lifting logs no release.
    EXPECT_FALSE(player->activeTouches.contains(1));
    EXPECT_FALSE(app.Log().Contains("触摸1释放跳跃按钮")) << "it had slid off first";
}

// The shipped spikes level without its panel canvas (which takes deaths over) and its tips, so a
// death opens the player's own revive popup: four runs into the first spikes, the popup, a video revive at
// the start, then a jump that lands.
std::string SpikesLevelWithoutPanelsAndTips() {
    std::ifstream in(std::string(TESSARY_ASSETS_DIR) + "/scenes/RunningScene2.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json scene = engine::ParseJson(text.str());
    auto& objects = scene["objects"];
    // Objects are chosen by their template. One without a template yields an empty text, matches
    // neither condition and stays in the level.
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const nlohmann::json& o) {
                                     std::string t = o.value("template", "");
                                     return t == "Runner/Flow/LevelUi" || t.starts_with("Runner/Tips/");
                                 }),
                  objects.end());
    return scene.dump();
}

TEST(RunningScene2, AScriptedRunDiesOnTheSpikesRevivesAndJumps) {
    AppOptions options;
    options.inputFile = std::string(TESSARY_TESTS_DIR) + "/fixtures/runner/jump_damage_revive.txt";
    TestApp app(options);
    std::vector<int> health;
    // Subscribed before the level loads, so the list holds every change from the start of the run.
    auto token = MonkeyMove::OnHealthChange.Subscribe([&](int h) { health.push_back(h); });
    app.LoadScene("RunningScene2", SpikesLevelWithoutPanelsAndTips());
    // About 18 s at 60 steps a second, long enough for the whole recorded script. The script
    // depends on the level's layout, so moving the start or the spikes changes the result.
    app.Step(1100);
    MonkeyMove::OnHealthChange.Unsubscribe(token);

    // Three hits of 30 lead from 100 to 10, the fourth stops at 0 instead of -20, and the revive
    // reports 100.
    EXPECT_EQ(health, (std::vector<int>{70, 40, 10, 0, 100}));
    for (const char* line :
         {"跳跃按钮事件已重新绑定: New_JumpBtn", "changeState0", "openVideo test/editor direct reward",
          "OnJumpButtonClick: 跳跃按钮点击", "跳跃状态切换，播放JUMP动画", "落地检测成功，调用ResetJump()"})
        EXPECT_TRUE(app.Log().Contains(line)) << line;
    // A single warning or error anywhere in the run fails the test, with its text shown.
    for (auto& e : app.Log().Entries())
        EXPECT_EQ(e.level, LogLevel::Info) << e.line;
    auto* player = app.Find("Player")->GetComponent<MonkeyMove>();
    EXPECT_FALSE(app.Find("复活弹框")->FindChild("Popup")->ActiveSelf());
    EXPECT_TRUE(player->isGrounded);
}

// The level can be crossed with the keyboard alone: forward, a jump every two thirds of a second, and a
// step to the right past the spikes; steps, both ponds, the towers and the lava lie between start and end.
TEST(RunningScene1, CanBeCrossedWithTheKeyboard) {
    TestApp app;
    ASSERT_TRUE(app.LoadShippedScene("RunningScene1"));
    // A little over three seconds for the level to start and the player to settle before the first
    // key goes down.
    app.Step(200);
    SceneObject* player = app.Find("Player");
    Input::PressKey(Key::W);
    bool aside = false;
    for (int f = 0; f < 1300; ++f) {
        Vec3 p = player->GetTransform()->Position();
        // The two stretches along z where spikes have to be passed on the right, at x of 3 or
        // more.
        bool spikesAhead = (p.z > 2 && p.z < 7.5f) || (p.z > 34 && p.z < 39.5f);
        // The flag remembers whether the key is already down, so press and release are sent when
        // the need changes and not on every step. At z = 2.5 and x = 0 the key goes down; when x
        // reaches 3, or z leaves the stretch, it comes up again. If the player is pushed back
        // below 3, it goes down once more.
        if (spikesAhead && p.x < 3 && !aside)
            Input::PressKey(Key::D);
        else if (!(spikesAhead && p.x < 3) && aside)
            Input::ReleaseKey(Key::D);
        aside = spikesAhead && p.x < 3;
        if (f % 40 == 0)
            app.Key(Key::Space);
        app.Step();
    }
    // The forward key is still held here, and perhaps the one to the right; the reset keeps them
    // from carrying over into a later test.
    Input::Reset();
    EXPECT_GT(player->GetTransform()->Position().z, 88.f) << "at the flag";
    // Reaching the flag is not enough: the run must also be survived.
    EXPECT_GT(player->GetComponent<MonkeyMove>()->currentHealth, 0);
}

} // namespace
