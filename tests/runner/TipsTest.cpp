// The runner's tips, headless: the spotlight tips' order, dismissal, time-out and once-per-installation
// keys (also across a restart), the mask's hole, place tips fired by the player walking in, the paged
// tutorial, the arrow trail and the level goal banner.
#include "support/TestApp.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "runner/player/GameCanvas.h"
#include "runner/tips/Hint.h"
#include "runner/tips/PlaceTips.h"
#include "runner/tips/ShowTips.h"
#include "runner/tips/TestAnim.h"
#include "runner/tips/TipMask.h"
#include "runner/tips/xsjc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using namespace engine;
using namespace runner;
using testing_support::TestApp;

namespace {

// Drives the tips from outside, much as a player would: a test starts a TestApp, loads a scene
// from inline JSON or a shipped one, steps frames, sends taps, keys or moves, then reads back the
// mask, the Prefs marks, the arrows or the log. The helpers look things up in the loaded scene at
// each call, so a load has to come first. After a load, a tap or a move, frames are stepped before
// the result is read. Prefs tie the steps together, since a saved mark decides whether a tip may
// show again. The fixed 1920 by 1080 window is what the pixel numbers in the tests rest on.
AppOptions Landscape(std::string dataDir = "") {
    AppOptions o;
    o.width = 1920;
    o.height = 1080;
    o.dataDir = std::move(dataDir);
    return o;
}

// A hub-like interface: the tutorial button, the coin counter and the skin button, by the tip table's
// names, and the level's tips with their mask.
std::string HubLikeScene(const std::string& maskScaler = "") {
    // The argument is a bare run of JSON members without braces. It lands inside a CanvasScaler
    // entry on an extra TipMask template, and the closing brackets are added here.
    std::string tips = R"({"template": "Runner/Tips/FirstLevelTips"})";
    if (!maskScaler.empty())
        tips += R"(, {"template": "Runner/Tips/TipMask", "components": [{"type": "CanvasScaler", )" +
                maskScaler + "}]}";
    // The reference resolution equals the Landscape window, so the interface scale is 1 and these
    // positions and sizes are also screen pixels. The tests find the controls by paths such as
    // UI/RightSkin, so renaming one breaks both the tip and the test.
    return R"({"objects": [
  {"name": "UI", "rect": {}, "components": [{"type": "Canvas"},
     {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080],
      "matchWidthOrHeight": 0.5}],
   "children": [
     {"name": "XINSHOU", "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [150, -150],
      "sizeDelta": [120, 120]}, "components": [{"type": "Image"}, {"type": "Button"}]},
     {"name": "JINBIUI", "rect": {"anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-300, -80],
      "sizeDelta": [300, 90]}, "components": [{"type": "Image"}]},
     {"name": "RightSkin", "rect": {"anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "anchoredPosition": [-200, 0],
      "sizeDelta": [120, 120]}, "components": [{"type": "Image"}, {"type": "Button"}]}]},
  )" + tips +
           "]}";
}

// Dereferences the search result at once, so a TipMask must exist in the scene. A test in which it
// may be missing calls FindObjectOfType itself and compares with nullptr.
TipMask& Mask() {
    return *FindObjectOfType<TipMask>(true);
}
std::string TipText() {
    return Mask().text->Text();
}
// The cast is unchecked: the path must name an existing object that has a rect. The result serves
// both as a tap point and as the place where the mask's hole is expected.
Vec2 Centre(TestApp& app, std::string_view path) {
    RectF r = static_cast<RectTransform*>(app.Find(path)->GetTransform())->ScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

TEST(SpotlightTips, ShowOneAtATimeInTableOrderAndEachOnlyOnce) {
    TestApp app{Landscape()};
    app.LoadScene("Hub", HubLikeScene());
    app.Step();
    ASSERT_TRUE(Mask().IsShowing());
    EXPECT_EQ(TipText(), "点击打开新手教程");
    // The tip's text is its own Prefs key, and the mark is written as the tip comes up, before any
    // tap. The next line shows that tips still waiting are not marked early.
    EXPECT_EQ(Prefs::GetInt("点击打开新手教程", 0), 1);
    EXPECT_FALSE(Prefs::Has("探索场景，可以找到场景中的金币")) << "only one tip at a time";
    // The hole is given in pixels of the mask's texture. It can be compared with a screen position
    // here because the canvas scale is 1.
    Vec2 hole = Mask().HoleCenter();
    Vec2 button = Centre(app, "UI/XINSHOU");
    EXPECT_NEAR(hole.x, button.x, 1);
    EXPECT_NEAR(hole.y, button.y, 1);
    EXPECT_TRUE(Mask().finger->ActiveSelf());
    EXPECT_TRUE(Mask().tipUI->ActiveSelf());

    // The counter tells three taps apart: it stays 0 when the mask swallows a tap on the button,
    // becomes 1 when the skin tip is dismissed, and 2 when the button is tapped with no mask above
    // it.
    int skinClicks = 0;
    app.Find("UI/RightSkin")->GetComponent<Button>()->onClick.AddListener([&] { ++skinClicks; });
    const Vec2 skin = Centre(app, "UI/RightSkin");
    app.Tap(skin); // anywhere: the mask is the dismiss button, over every control
    app.Step(2);
    EXPECT_EQ(skinClicks, 0);
    ASSERT_TRUE(Mask().IsShowing());
    EXPECT_EQ(TipText(), "探索场景，可以找到场景中的金币");
    // The middle of the screen has no control under it, so a click counted later can only come
    // from the tip itself.
    app.Tap({960, 540});
    app.Step(2);
    EXPECT_EQ(TipText(), "点这里可以切换皮肤");
    app.Tap({960, 540});
    app.Step(2);
    EXPECT_FALSE(Mask().IsShowing()) << "nothing else in this scene";
    EXPECT_FALSE(Mask().finger->ActiveSelf());
    EXPECT_EQ(skinClicks, 1) << "the skin tip clicks its button when dismissed";
    app.Tap(skin);
    app.Step(2);
    EXPECT_EQ(skinClicks, 2) << "a hidden mask lets taps through";
    // A tip whose control is missing here stays unmarked, to show in a scene that has it.
    EXPECT_FALSE(Prefs::Has("点击控制角色跳跃。"));
    EXPECT_FALSE(Prefs::Has("点击衣橱打开换装界面。"));
}

TEST(SpotlightTips, TheShippedHubOpensWithTheTutorialTipThenTheCoinCounter) {
    // Runs at TestApp's own default size, not Landscape, so the tap point differs from the other
    // tests.
    TestApp app;
    ASSERT_TRUE(app.LoadShippedScene("12 - Home"));
    app.Step();
    ASSERT_TRUE(Mask().IsShowing());
    EXPECT_EQ(TipText(), "点击打开新手教程");
    app.Tap({540, 960});
    app.Step(2);
    EXPECT_EQ(TipText(), "探索场景，可以找到场景中的金币");
    // The coin tip must find the counter under its path in the shipped scene, which differs from
    // the one in the hand-made hub.
    Vec2 counter = Centre(app, "CoinCanvas/Counter");
    EXPECT_NEAR(Mask().HoleCenter().x, counter.x, 1);
}

TEST(SpotlightTips, LeftAloneHideAfterTenSecondsAndTheSkinTipClicksItsButtonOnce) {
    struct Case {
        const char* what;
        bool dismiss;
    };
    // Both ways of ending the tip go through the same final check, so the button click must not
    // depend on how the tip went away.
    for (Case c : {Case{"left alone", false}, Case{"dismissed", true}}) {
        SCOPED_TRACE(c.what);
        TestApp app{Landscape()};
        // Marking the first two tips as seen makes the skin tip the first to show, so its ten
        // seconds start with the first step.
        Prefs::SetInt("点击打开新手教程", 1);
        Prefs::SetInt("探索场景，可以找到场景中的金币", 1);
        app.LoadScene("Hub", HubLikeScene());
        int clicks = 0;
        app.Find("UI/RightSkin")->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
        app.Step();
        ASSERT_EQ(TipText(), "点这里可以切换皮肤");
        if (c.dismiss) {
            app.StepSeconds(2);
            app.Tap({960, 540});
            app.Step(2);
            EXPECT_FALSE(Mask().IsShowing());
            EXPECT_EQ(clicks, 1);
        } else {
            // Just short of the ten-second limit: the tip must still be up and its button not yet
            // clicked.
            app.StepSeconds(9.8);
            EXPECT_TRUE(Mask().IsShowing());
            EXPECT_EQ(clicks, 0);
        }
        // For the tip left alone this runs from 9.8 to 20.3 seconds, well past the limit. For the
        // dismissed one it passes the moment when the old time-out would have come, so a timer
        // that outlived the tap would show as a second click.
        app.StepSeconds(10.5);
        EXPECT_FALSE(Mask().IsShowing());
        EXPECT_EQ(clicks, 1) << "once, whether dismissed or timed out";
    }
}

TEST(SpotlightTips, HoleRadiusFollowsTheCanvasScale) {
    struct Case {
        const char* scaler;
        int textureWidth, textureHeight, radius;
    };
    // The mask's texture is the window divided by the canvas scale, and the hole shrinks with it.
    // At scale 2, 1920 by 1080 becomes 960 by 540 and a radius of 100 becomes 50, so the hole
    // covers the same part of the screen.
    for (Case c : {Case{"", 1920, 1080, 100},
                   Case{R"("uiScaleMode": "ConstantPixelSize", "scaleFactor": 2)", 960, 540, 50}}) {
        SCOPED_TRACE(c.scaler);
        TestApp app{Landscape()};
        app.LoadScene("Hub", HubLikeScene(c.scaler));
        app.Step();
        TipMask& mask = Mask();
        ASSERT_TRUE(mask.IsShowing());
        ASSERT_TRUE(mask.MaskTexture());
        EXPECT_EQ(mask.MaskTexture()->width, c.textureWidth);
        EXPECT_EQ(mask.MaskTexture()->height, c.textureHeight);
        EXPECT_EQ(mask.HoleRadius(), c.radius);
        // AlphaAt takes whole pixels, so the centre is cut down to integers before the offsets are
        // added.
        int cx = static_cast<int>(mask.HoleCenter().x), cy = static_cast<int>(mask.HoleCenter().y);
        EXPECT_EQ(mask.AlphaAt(cx, cy), 0);
        // The rim is exclusive: with a radius of 100, a pixel 99 away from the centre is clear and
        // one exactly 100 away is dark. The last check takes a corner on the far side from the
        // tutorial button.
        EXPECT_EQ(mask.AlphaAt(cx + c.radius - 1, cy), 0);
        EXPECT_EQ(mask.AlphaAt(cx, cy - c.radius), TipMask::DarkAlpha);
        EXPECT_EQ(mask.AlphaAt(c.textureWidth - 1, 0), TipMask::DarkAlpha);
    }
}

TEST(SpotlightTips, ShownTipsStayShownAfterARestart) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "tessary-tips-restart";
    // Clears what an interrupted earlier run may have left, since an old mark would make the first
    // tip wrong.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // Each app has its own block, so the first is destroyed before the second opens the same
        // directory. That stands in for closing and starting the game.
        TestApp app{Landscape(dir.string())};
        app.LoadScene("Hub", HubLikeScene());
        app.Step();
        EXPECT_EQ(TipText(), "点击打开新手教程");
    }
    {
        TestApp app{Landscape(dir.string())};
        app.LoadScene("Hub", HubLikeScene());
        app.Step();
        EXPECT_EQ(TipText(), "探索场景，可以找到场景中的金币") << "the first one was seen before the restart";
    }
    // The checks above are EXPECTs, which do not leave the test, so this clean-up is reached even
    // when one fails.
    std::filesystem::remove_all(dir);
}

TEST(SpotlightTips, SettingKeepsThemAwayForScriptedRuns) {
    TestApp app{Landscape()};
    Settings::Current().Set(ShowTips::SwitchSetting, false);
    app.LoadScene("Hub", HubLikeScene());
    app.Step(3);
    // No frame passes between switching the tips back on and the two checks below, so these still
    // see what three steps with the switch off left behind.
    Settings::Current().Set(ShowTips::SwitchSetting, true);
    EXPECT_FALSE(Mask().IsShowing());
    EXPECT_FALSE(Prefs::Has("点击打开新手教程")) << "not marked: it shows when the setting allows";
    // The same scene goes on without a reload, so the switch must be read while the tips run and
    // not just once at load.
    app.Step();
    EXPECT_TRUE(Mask().IsShowing());
}

TEST(SpotlightTips, MaskOutsideACanvasNeverShows) {
    TestApp app{Landscape()};
    app.LoadScene("Bare", R"({"objects": [{"name": "Loose", "rect": {},
        "components": [{"type": "RawImage"}, {"type": "TipMask"}]}]})");
    app.Step();
    EXPECT_TRUE(app.Log().ContainsSubstring("TipMask 不在任何Canvas下"));
    // Asks the mask directly, with a valid place, radius and text, so that the missing Canvas is
    // the reason it stays hidden.
    Mask().ShowTip({100, 100}, 100, "x", FingerPlace::Right, {});
    EXPECT_FALSE(Mask().IsShowing());
}

// The first level as shipped, with the level tips added: the controls' tips point at the level's own
// joystick and jump button once the opening flight has given the interface back.
struct LevelTipsTest : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so the app and the level start afresh each
    // time.
    TestApp app{Landscape()};
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // the level being loaded.
        ASSERT_TRUE(app.LoadShippedScene("RunningScene1"));
        Instantiate(Resources::Load<Template>("Runner/Tips/FirstLevelTips"));
    }
    SceneObject* Player() { return app.Find("Player"); }
};

TEST_F(LevelTipsTest, ControlTipsPointAtTheLevelsJoystickAndJumpButton) {
    // Waits on the mask itself instead of a fixed number of steps; 600 is just the limit after
    // which the test gives up.
    ASSERT_TRUE(app.StepUntil([] { return Mask().IsShowing(); }, 600));
    EXPECT_EQ(TipText(), "拖动摇杆，可以控制角色移动。");
    Vec2 joystick = Centre(app, "GameCanvas/Joystick");
    EXPECT_NEAR(Mask().HoleCenter().x, joystick.x, 1);
    EXPECT_NEAR(Mask().HoleCenter().y, joystick.y, 1);
    // The radius belongs to the tip and not to the mask: 200 for the joystick, against 100 for the
    // hub's tutorial button in the same window.
    EXPECT_EQ(Mask().HoleRadius(), 200);
    app.Tap({960, 540});
    app.Step(2);
    EXPECT_EQ(TipText(), "点击控制角色跳跃。");
    Vec2 jump = Centre(app, "GameCanvas/New_JumpBtn");
    EXPECT_NEAR(Mask().HoleCenter().x, jump.x, 1);
    // The text box stays on screen although the jump button sits in the corner.
    RectF box = static_cast<RectTransform*>(Mask().tipUI->GetTransform())->ScreenRect();
    EXPECT_GE(box.x, 0);
    EXPECT_LE(box.XMax(), 1920);
    EXPECT_GE(box.y, 0);
}

TEST_F(LevelTipsTest, PlaceTipFiresOnceWhenThePlayerWalksIn) {
    // The level's own tips are marked as seen beforehand, so that they neither hold the mask nor
    // pass for the place tip.
    for (const char* tip :
         {"点击打开新手教程", "拖动摇杆，可以控制角色移动。", "点击控制角色跳跃。", "注意生命值",
          "注意体力值", "点这里使用飞行道具，倒计时结束前可点击对应按钮飞行。",
          "点这里使用时间凝固。倒计时期间机关速度变慢。", "点击这里使用恢复道具，可以立即恢复生命值",
          "点击这里使用体力道具，倒计时期间体力恢复速度加快"})
        Prefs::SetInt(tip, 1);
    Vec3 start = Player()->GetTransform()->Position();
    // The zone lies 4 units ahead of the player along z, the way the W key walks.
    SceneObject* zone = Instantiate(Resources::Load<Template>("Runner/Tips/PlaceTip"),
                                    Vec3{start.x, 0.5f, start.z + 4}, Quat(1, 0, 0, 0));
    // With tipName set, the mark is kept under that name and not under the text shown.
    zone->GetComponent<NewPlayer3D>()->tipName = "PondTip";
    zone->FindChild("Tip")->GetComponent<NewPlayerTipUI>()->tip = "前方有水池，跳过去！";
    app.Step(320); // the opening flight
    EXPECT_FALSE(Mask().IsShowing());
    Input::PressKey(Key::W);
    bool shown = app.StepUntil([] { return Mask().IsShowing(); }, 240);
    // Releases the key before the assertion, which may leave the test at once and would otherwise
    // keep W pressed.
    Input::Reset();
    ASSERT_TRUE(shown) << "walked to z " << Player()->GetTransform()->Position().z;
    EXPECT_EQ(TipText(), "前方有水池，跳过去！");
    // A place tip writes 0 once it has fired, the reverse of the control tips' 1. The default of 1
    // keeps a missing key from passing as fired.
    EXPECT_EQ(Prefs::GetInt("PondTip", 1), 0);
    app.Tap({960, 540});
    app.Step(2);
    EXPECT_FALSE(Mask().IsShowing());
    // Walking back out and in again shows nothing more.
    Player()->GetTransform()->SetPosition(start);
    // The frames between the two jumps let the zone notice that the player has left, so the second
    // jump counts as a new entry.
    app.Step(5);
    Player()->GetTransform()->SetPosition({start.x, start.y, start.z + 4});
    app.Step(5);
    EXPECT_FALSE(Mask().IsShowing());
}

TEST(PlaceTips, OnlyThePlayerFiresAZoneAndAnUnnamedZoneIsKeyedByItsText) {
    TestApp app{Landscape()};
    // Gravity is off so that both bodies stay where they are put. They begin outside the zone and
    // are moved in later, which makes each a real entry. The zone gets a text but no tipName, so
    // the text becomes its key.
    app.LoadScene("Zones", R"({"objects": [
      {"name": "Crate", "transform": {"position": [0, 5, 0]},
       "components": [{"type": "Body", "useGravity": false}, {"type": "BoxCollider"}]},
      {"name": "Zone", "template": "Runner/Tips/PlaceTip", "transform": {"position": [0, 0, 0]},
       "children": [{"name": "Tip", "components": [{"type": "NewPlayerTipUI", "tip": "小心脚下"}]}]},
      {"name": "Runner", "transform": {"position": [0, 5, 10]},
       "components": [{"type": "Body", "useGravity": false}, {"type": "CapsuleCollider"}]}]})");
    app.Step(2);
    app.Find("Crate")->GetTransform()->SetPosition({0, 1, 0});
    app.Step(3);
    EXPECT_FALSE(Prefs::Has("小心脚下")) << "a crate is not the player";
    EXPECT_EQ(FindObjectOfType<TipMask>(true), nullptr);
    // Runner has neither the name nor the tag "Player", so the zone must know a player by
    // something else. In this scene it differs from the crate by its name and its capsule
    // collider.
    app.Find("Runner")->GetTransform()->SetPosition({0, 1, 0});
    app.Step(3);
    EXPECT_EQ(Prefs::GetInt("小心脚下", 1), 0);
    ASSERT_NE(FindObjectOfType<TipMask>(true), nullptr) << "made from its template when the scene has none";
    EXPECT_TRUE(Mask().IsShowing());
    EXPECT_EQ(TipText(), "小心脚下");
}

// The paged tutorial, opened by the tutorial button and by the level's GameCanvas.
TEST(PagedTutorial, PagesWrapAtBothEndsAndTheCounterFollows) {
    TestApp app{Landscape()};
    app.LoadScene("Tutorial", R"({"objects": [{"template": "Runner/Tips/Tutorial"},
        {"name": "GameCanvas", "rect": {}, "components": [{"type": "Canvas"}, {"type": "GameCanvas"}]}]})");
    app.Step();
    xsjc& tutorial = *FindObjectOfType<xsjc>(true);
    const int count = tutorial.PageCount();
    // At least three pages are needed for index 1 to be neither the first nor the last, so that a
    // plain step and a wrap give different results.
    ASSERT_GE(count, 3);
    ASSERT_EQ(tutorial.str.size(), static_cast<std::size_t>(count));
    // The panel is taken as the first child, so the order of children in the template matters.
    SceneObject* panel = tutorial.GetTransform()->GetChild(0)->Owner();
    EXPECT_FALSE(panel->ActiveSelf());
    app.Find("xsjc/XINSHOU")->GetComponent<Button>()->Click();
    EXPECT_TRUE(panel->ActiveSelf());

    struct Step {
        const char* action;
        int index;
    };
    // From page 0 the steps go to the last page, back to 0, on to 1 and back to 0, which covers
    // the wrap at both ends and a plain step each way.
    for (Step s : {Step{"OnPre", count - 1}, Step{"OnNext", 0}, Step{"OnNext", 1}, Step{"OnPre", 0}}) {
        // The actions are sent by name, so renaming these methods would break the test without a
        // compile error.
        app.Find("xsjc")->SendMessage(s.action);
        app.Step();
        EXPECT_EQ(tutorial.index, s.index) << s.action;
        // Texts and pictures are parallel lists read with the same zero-based index, while the
        // counter counts from one: index 0 of 5 pages would read 1/5.
        EXPECT_EQ(tutorial.txt->Text(), tutorial.str[static_cast<std::size_t>(s.index)]);
        EXPECT_EQ(tutorial.img->GetSprite(), tutorial.sp[static_cast<std::size_t>(s.index)]);
        EXPECT_EQ(tutorial.page->Text(), std::to_string(s.index + 1) + "/" + std::to_string(count));
    }
    tutorial.SetIndex(count - 1);
    tutorial.OnNext();
    EXPECT_EQ(tutorial.index, 0) << "past the last page";
    tutorial.SetIndex(count); // no such page
    EXPECT_EQ(tutorial.index, 0);

    app.Find("xsjc")->SendMessage("Close");
    EXPECT_FALSE(panel->ActiveSelf());
    // The level's canvas and the tutorial are separate roots in this scene, so the canvas has to
    // reach the panel without being its parent.
    app.Find("GameCanvas")->GetComponent<GameCanvas>()->OpenTutorial();
    EXPECT_TRUE(panel->ActiveSelf());
}

// The arrow trail on a player walking towards a goal.
struct ArrowTrailTest : ::testing::Test {
    TestApp app{Landscape()};
    // The player stands at the origin and the goal on the z axis, so targetZ is also the distance
    // between them. Leaving out the arrow drops the whole key from the JSON.
    void Load(float targetZ, bool withArrow = true) {
        app.LoadScene("Trail", R"({"objects": [
          {"name": "Goal", "transform": {"position": [0, 0, )" +
                                   std::to_string(targetZ) + R"(]},
           "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]},
          {"name": "Player", "tag": "Player", "transform": {"position": [0, 0, 0]},
           "components": [{"type": "Body", "useGravity": false}, {"type": "CapsuleCollider"},
                          {"type": "Hint", "target": "Goal")" +
                                   (withArrow ? R"(, "arrow": "Images/Runner/HintArrow")" : "") + R"(}]}]})");
        app.Step();
    }
    Hint& Trail() { return *app.Find("Player")->GetComponent<Hint>(); }
};

TEST_F(ArrowTrailTest, ArrowsLieEvenlyFromThePlayerToTheTargetPointingAtIt) {
    struct Case {
        float distance;
        int arrows;
        float firstZ, lastZ;
    };
    // There is about one arrow per unit, and the first and last sit exactly on the two ends. Over
    // 10 units, 10 arrows leave 9 gaps of about 1.11; over 9.5 units they are about 1.06 apart. A
    // single arrow has no second end and goes halfway, at 0.25 of 0.5.
    for (Case c : {Case{0.5f, 1, 0.25f, 0.25f}, Case{10, 10, 0, 10}, Case{9.5f, 10, 0, 9.5f}}) {
        SCOPED_TRACE(c.distance);
        Load(c.distance);
        // Fetched again after each Load, because the Hint of the previous case went with its
        // scene.
        Hint& trail = Trail();
        ASSERT_EQ(trail.ShownArrows(), c.arrows);
        Transform* first = trail.arrowList.front()->GetTransform();
        Transform* last = trail.arrowList.back()->GetTransform();
        EXPECT_NEAR(first->Position().z, c.firstZ, 1e-4);
        EXPECT_NEAR(last->Position().z, c.lastZ, 1e-4);
        EXPECT_NEAR(first->Position().y, 0.5f, 1e-4);
        EXPECT_EQ(trail.arrowList.front()->Name(), "Arrow_0");
        EXPECT_EQ(first->Parent()->Owner()->Name(), "HintCanvas");
        // Lying flat, the picture's top towards the target.
        EXPECT_NEAR(std::abs(first->Forward().y), 1, 1e-4);
        EXPECT_NEAR(first->Up().z, 1, 1e-4);
    }
}

TEST_F(ArrowTrailTest, TrailFollowsThePlayerAndEndsForGoodAtTheTarget) {
    Load(20);
    EXPECT_EQ(Trail().ShownArrows(), 20);
    SceneObject* player = app.Find("Player");
    // 5 units are left of the 20, so the trail must shrink from 20 arrows to 5.
    player->GetTransform()->SetPosition({0, 0, 15});
    app.Step(2);
    EXPECT_EQ(Trail().ShownArrows(), 5) << "surplus arrows go";
    // Puts the player in the middle of the goal's trigger box, which ends the trail.
    player->GetTransform()->SetPosition({0, 0, 20});
    app.Step(3);
    // The default of 1 means that a 0 here was really written.
    EXPECT_EQ(Prefs::GetInt(Hint::Key, 1), 0);
    EXPECT_FALSE(Hint::hint());
    EXPECT_EQ(Trail().ShownArrows(), 0);
    // Back at the start the distance is 20 again, which would bring 20 arrows if the trail were
    // still on.
    player->GetTransform()->SetPosition({0, 0, 0});
    app.Step(2);
    EXPECT_EQ(Trail().ShownArrows(), 0) << "for good";
    // HintCanvas has to go together with the player that carries the Hint, or it would stay behind
    // in the scene.
    Destroy(player);
    app.Step();
    EXPECT_EQ(app.Find("HintCanvas"), nullptr);
}

TEST_F(ArrowTrailTest, WithoutAnArrowPictureItWarnsAndDoesNothing) {
    Load(5, false);
    EXPECT_TRUE(app.Log().Contains("Arrow sprite is not assigned!"));
    EXPECT_EQ(app.Find("HintCanvas"), nullptr);
    // The count must also work when no arrows or canvas were ever made.
    EXPECT_EQ(Trail().ShownArrows(), 0);
}

TEST(GoalBanner, ShowsInLevelsForThreeSeconds) {
    struct Case {
        const char* scene;
        const char* overrideText;
        const char* shown;
    };
    // The first case keeps the template's own text, the second replaces it, and the third has a
    // scene name for which no banner is expected, written as a null text.
    for (Case c :
         {Case{"RunningScene77", "", "目标：到达终点"},
          Case{"RunningScene78", "目标：收集金币", "目标：收集金币"}, Case{"Elsewhere", "", nullptr}}) {
        SCOPED_TRACE(c.scene);
        TestApp app{Landscape()};
        // Looks at the first character, so an empty string adds no override. The fragment starts
        // with a comma because it follows the template entry.
        std::string over = *c.overrideText
                               ? std::string(R"(, "components": [{"type": "TestAnim", "hintText": ")") +
                                     c.overrideText + "\"}]"
                               : "";
        app.LoadScene(c.scene, R"({"objects": [{"template": "Runner/Tips/GoalBanner")" + over + "}]}");
        app.Step();
        SceneObject* banner = TestAnim::Banner();
        if (!c.shown) {
            EXPECT_EQ(banner, nullptr);
            continue;
        }
        // Must be fatal, as the next line goes through the pointer.
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->FindChild("HintText")->GetComponent<TextLabel>()->Text(), c.shown);
        EXPECT_TRUE(app.Log().Contains("成功加载提示框背景图: HintBackground 尺寸: 800x200"));
        EXPECT_TRUE(app.Log().Contains("未设置HintFont，已使用默认Arial字体代替。"));
        // 2.9 seconds stay below the limit of three, and the further 0.2 bring the total to 3.1,
        // just past it.
        app.StepSeconds(2.9);
        EXPECT_NE(TestAnim::Banner(), nullptr);
        app.StepSeconds(0.2);
        EXPECT_EQ(TestAnim::Banner(), nullptr);
    }
}

} // namespace
