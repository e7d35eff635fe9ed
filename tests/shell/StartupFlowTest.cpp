// The start-up flow: the advisory per channel, the router, the loading overlay, the first-launch tap
// panel and the start-up hook, on small scenes and on the shipped ones.
#include "shell/ShellFixtures.h"

#include "engine/core/Settings.h"
#include "engine/data/Prefs.h"
#include "engine/platform/Platform.h"
#include "engine/render/AnimationPlayer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "shell/ClickRewardPanel.h"
#include "shell/Constant.h"
#include "shell/Health.h"
#include "shell/SceneLink.h"

#include <gtest/gtest.h>

using namespace engine;
using shell::ClickRewardPanel;
using shell_tests::BridgeObject;
using shell_tests::HasLine;
using shell_tests::SceneOf;
using testing_support::TestApp;

namespace {

std::string ActiveScene() {
    return World::Get().ActiveScene()->name;
}

// Gives "<missing>" both when the object is absent or inactive and when it has no label, so
// neither can be confused with a label whose text is empty.
std::string TextOf(TestApp& app, const std::string& path) {
    SceneObject* o = app.Find(path);
    return o && o->GetComponent<TextLabel>() ? o->GetComponent<TextLabel>()->Text() : "<missing>";
}

// An advisory scene like the shipped one, reduced to what the advisory touches.
std::string AdvisoryScene(bool isTest, const std::string& panelChildren) {
    // Health sits on the active Canvas while its panel starts hidden, so a visible panel proves
    // that Health opened it. The children are pasted in as comma-separated JSON, which lets a test
    // leave out or break single texts.
    return SceneOf(BridgeObject(isTest) + R"(,
        {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"},
            {"type": "Health", "health": "Canvas/HealthPanel", "NextScene": "Next"}],
         "children": [{"name": "HealthPanel", "active": false, "rect": {}, "children": [)" +
                   panelChildren + "]}]}");
}

const char* AdvisoryTexts = R"(
    {"name": "Agency", "rect": {}, "components": [{"type": "TextLabel"}]},
    {"name": "RuanZhuHao", "rect": {}, "components": [{"type": "TextLabel"}]})";

} // namespace

// The cases cover test mode, a real host with different channels, and a desktop with neither. Only
// xiaomi, the empty channel and the plain desktop show the panel; overseas alone switches the
// language to English. The query counts pin how often the host is asked, so an additional
// getChannel call during start-up fails the test.
TEST(StartupFlow, TheAdvisoryShowsOnlyForChannelsThatNeedIt) {
    struct Case {
        const char* what;
        bool android;
        bool isTest;
        std::string channel; // the host's answer
        bool shown;
        std::string lang;
        int channelQueries; // host calls
    } cases[] = {
        {"test mode", false, true, "", false, "zh", 0},
        {"overseas", true, false, "overseas", false, "en", 3},
        {"hwedu", true, false, "hwedu", false, "zh", 4},
        {"xiaomi", true, false, "xiaomi", true, "zh", 4},
        {"empty channel", true, false, "", true, "zh", 4},
        {"desktop without test mode", false, false, "", true, "zh", 0},
    };
    for (auto& c : cases) {
        TestApp app;
        // The host is scripted in each case but attached only for the Android ones, so a count of
        // zero shows that the desktop paths never reached it.
        auto host = std::make_shared<ScriptedHost>();
        host->Answer("getChannel", c.channel);
        host->Answer("getRuanZhu", std::string("某某科技有限公司"));
        host->Answer("getRuanZhuHao", std::string("2023SR1234567"));
        // The host has to be in place before the scene loads, because the language, the channel
        // queries and the panel are all settled by the time LoadScene returns.
        if (c.android)
            Platform::SimulateAndroid(host);
        Settings::Current().Set("shell.rightsHolder", "桌面著作权人");
        // Stores the opposite of the expected language, so the check passes only if start-up
        // really wrote it.
        Prefs::SetString("lang", c.lang == "en" ? "zh" : "en"); // the player's earlier choice is overwritten
        app.RegisterScene("Next", SceneOf(""));
        app.LoadScene("health", AdvisoryScene(c.isTest, AdvisoryTexts));

        SCOPED_TRACE(c.what);
        EXPECT_EQ(Prefs::GetString("lang"), c.lang);
        EXPECT_EQ(host->CallCount("getChannel"), c.channelQueries);
        ASSERT_TRUE(app.Find("Canvas"));
        EXPECT_EQ(app.Find("Canvas/HealthPanel") != nullptr, c.shown);
        // A skipped advisory needs one step to reach the next scene, and none of its texts are
        // checked.
        if (!c.shown) {
            app.Step();
            EXPECT_EQ(ActiveScene(), "Next") << "skipped advisories move on at once";
            continue;
        }
        // Without a host the rights holder comes from the settings and the registration number is
        // empty, yet its label is still shown.
        std::string holder = c.android ? "某某科技有限公司" : "桌面著作权人";
        std::string number = c.android ? "2023SR1234567" : "";
        EXPECT_EQ(TextOf(app, "Canvas/HealthPanel/Agency"), "著作权人：" + holder);
        EXPECT_EQ(TextOf(app, "Canvas/HealthPanel/RuanZhuHao"), "软著登记号：" + number);
        // The two steps bracket a display time of three seconds: still on the advisory at 2.95 s,
        // moved on by 3.05 s.
        app.StepSeconds(2.95);
        EXPECT_EQ(ActiveScene(), "health");
        app.StepSeconds(0.1);
        EXPECT_EQ(ActiveScene(), "Next");
    }
}

// No time is stepped, so the missing Next scene does not matter; only the texts set during the
// load are checked. An empty answer must leave the label's prefix standing.
TEST(StartupFlow, EmptyComplianceTextsStillShowTheLabels) {
    TestApp app;
    auto host = std::make_shared<ScriptedHost>(); // answers nothing: empty strings
    Platform::SimulateAndroid(host);
    app.LoadScene("health", AdvisoryScene(false, AdvisoryTexts));
    EXPECT_EQ(TextOf(app, "Canvas/HealthPanel/Agency"), "著作权人：");
    EXPECT_EQ(TextOf(app, "Canvas/HealthPanel/RuanZhuHao"), "软著登记号：");
}

// Breaks the two texts in different ways: Agency does not exist at all, while RuanZhuHao exists
// without a label. Each has its own warning, and neither may stop the timer that leads to Next.
TEST(StartupFlow, MissingAdvisoryTextsAreReportedAndTheSceneStillMovesOn) {
    TestApp app;
    app.RegisterScene("Next", SceneOf(""));
    app.LoadScene("health", AdvisoryScene(false, R"({"name": "RuanZhuHao", "rect": {}},
        {"name": "Card", "rect": {}, "children": [{"name": "Line", "rect": {}, "components": [{"type": "TextLabel"}]}]})"));
    EXPECT_TRUE(HasLine(app, LogLevel::Warning, "Health text not found: Agency"));
    EXPECT_TRUE(HasLine(app, LogLevel::Warning, "Health object has no Text component: RuanZhuHao"));
    auto* health = app.Find("Canvas")->GetComponent<shell::Health>();
    // The name is a path below the panel, so a text nested in another object can be reached too.
    health->SetHealthText("Card/Line", "路径");
    EXPECT_EQ(TextOf(app, "Canvas/HealthPanel/Card/Line"), "路径");
    app.StepSeconds(3.05);
    EXPECT_EQ(ActiveScene(), "Next");
}

// Key 0 stands for no stored value, and the others are written to Prefs. Splash itself is at
// position 2, so a router that followed the key would stay where it is for 2 and have no target
// for 3.
TEST(StartupFlow, TheRouterAlwaysGoesToPositionOneWhateverTheSceneKeySays) {
    for (int sceneKey : {0, 1, 2, 3}) {
        TestApp app;
        app.RegisterScene("Zero", SceneOf(""));
        app.RegisterScene("One", SceneOf(""));
        app.SetSceneList({"Zero", "One", "Splash"});
        if (sceneKey)
            Prefs::SetInt("Scene", sceneKey);
        app.LoadScene("Splash", SceneOf(R"({"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"},
            {"type": "Splash", "SplashImage": "Canvas/Picture", "splashSprite": "Images/Screens/Splash"}],
            "children": [{"name": "Picture", "rect": {}, "components": [{"type": "Image"}]}]})"));
        auto* picture = app.Find("Canvas/Picture")->GetComponent<Image>();
        ASSERT_TRUE(picture->GetSprite());
        // The width identifies the picture, since the Image was declared without a sprite and gets
        // one during the load.
        EXPECT_EQ(picture->GetSprite()->rect.width, 1080) << "the splash picture is shown";
        // The router waits a moment: it is still in Splash after 0.05 s and has left by 0.15 s.
        app.StepSeconds(0.05);
        EXPECT_EQ(ActiveScene(), "Splash") << sceneKey;
        app.StepSeconds(0.1);
        EXPECT_EQ(ActiveScene(), "One") << sceneKey;
    }
}

// Takes one step per hop: the first goes from Splash to the advisory and the second from there to
// Menu. The bridge found at the end must have been carried over from the advisory.
TEST(StartupFlow, StartingInAnotherSceneLandsInTheAdvisoryFirst) {
    TestApp app{AppOptions{.scene = "Splash"}}; // as `tessary --scene Splash`
    // Has to come before the first step, because the redirect loads the advisory scene, whose gate
    // asks its services at once.
    shell_tests::LoopbackLocationServices();
    ASSERT_TRUE(app.LoadShippedScene("Splash"));
    app.Step();
    EXPECT_EQ(ActiveScene(), "health");
    EXPECT_TRUE(app.Log().Contains("Start-up: \"Splash\" was loaded first; going to \"health\"."));
    app.Step();
    EXPECT_EQ(ActiveScene(), "Menu") << "test mode skips the advisory";
    ASSERT_TRUE(app.Find("Bridge")) << "the bridge survives into the menu";
}

// The start option names this scene, but the scene list does not contain it, and that alone keeps
// the redirect away.
TEST(StartupFlow, ADeveloperSceneOutsideTheSceneListOpensAsItIs) {
    TestApp app{AppOptions{.scene = "UiDemoLike"}}; // as `tessary --scene UiDemo`
    shell_tests::LoopbackLocationServices();
    app.SetSceneList({"health", "Menu", "Splash"});
    app.LoadScene("UiDemoLike", SceneOf(""));
    app.Step();
    EXPECT_EQ(ActiveScene(), "UiDemoLike");
}

TEST(StartupFlow, TheRedirectCanBeSwitchedOffForScreenshotsOfOneScreen) {
    TestApp app{AppOptions{.scene = "Splash"}};
    shell_tests::LoopbackLocationServices();
    // Set before the scene loads, so the redirect finds it already off; otherwise the same start
    // would end in the advisory, as in the test above that also starts in Splash.
    engine::Settings::Current().Set("shell.startupRedirect", false);
    ASSERT_TRUE(app.LoadShippedScene("Splash"));
    app.Step();
    EXPECT_EQ(ActiveScene(), "Splash");
}

// No start scene is given here; being first in the list is enough to trigger the redirect. The
// advisory is at position 1, so it is found by name and not by its place.
TEST(StartupFlow, AScenePositionZeroOtherThanTheAdvisoryAlsoLandsThere) {
    TestApp app;
    shell_tests::LoopbackLocationServices();
    app.SetSceneList({"Intro", "health"});
    app.LoadScene("Intro", SceneOf(""));
    app.Step();
    EXPECT_EQ(ActiveScene(), "health");
}

// Each case lacks one condition of the redirect. Splash is neither the start option nor first in
// the list, and Zero is first in a list that has no advisory to go to.
TEST(StartupFlow, ScenesTheAppDidNotStartInAreLeftAlone) {
    struct Case {
        std::vector<std::string> list;
        std::string scene;
    } cases[] = {
        {{"health", "Menu", "Splash"}, "Splash"}, // a test loading some scene of the game
        {{"Zero", "One"}, "Zero"},                // a scene list without the advisory
    };
    for (auto& c : cases) {
        TestApp app;
        app.SetSceneList(c.list);
        app.LoadScene(c.scene, SceneOf(R"({"name": "Here"})"));
        // Two steps give a late redirect time to show, and the log check catches one that was
        // announced without changing the scene.
        app.Step(2);
        EXPECT_EQ(ActiveScene(), c.scene);
        EXPECT_FALSE(app.Log().ContainsSubstring("Start-up:"));
    }
}

// ---- loading overlay and the first-launch tap panel ---------------------------------------------------

namespace {

// A tap panel over a loading overlay, laid out on the 1080 x 1920 screen: the button is at its centre.
std::string PanelScene() {
    // Loading opens the panel through its _deeplink path, so the panel starts inactive and its
    // clip does not play by itself. The panel stretches over the whole canvas, and the 300-unit
    // button is anchored at its middle, so it covers x 390 to 690 and y 810 to 1110.
    return SceneOf(BridgeObject(true) + R"(,
        {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
          {"name": "Overlay", "rect": {},
           "components": [{"type": "Loading", "Di": "Canvas/Overlay/Fill", "_deeplink": "Canvas/Panel"}],
           "children": [{"name": "Fill", "rect": {}, "components": [{"type": "Image", "fillAmount": 0}]}]},
          {"name": "Panel", "active": false, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
           "components": [
             {"type": "AnimationPlayer", "clip": "Animations/TapPulse", "playAutomatically": false},
             {"type": "ClickRewardPanel", "playAnim": "Canvas/Panel", "sliderValue": "Canvas/Panel/Bar",
              "clickBtn": "Canvas/Panel/TapButton"}],
           "children": [
             {"name": "Bar", "rect": {}, "components": [{"type": "Image"}]},
             {"name": "TapButton", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [300, 300]},
              "components": [{"type": "Image"}, {"type": "Button"}]}]}]})");
}

// Half of 1080 and half of 1920; it must follow the button's anchors in PanelScene.
constexpr Vec2 ButtonOnScreen{540, 960};

// Each test starts on a first launch with the panel already open. The panel pointer belongs to the
// scene loaded in SetUp, while PanelShown looks the object up anew and so also works after another
// load.
struct TapPanelTest : ::testing::Test {
    TestApp app;
    ClickRewardPanel* panel = nullptr;

    void SetUp() override {
        app.LoadScene("Menu", PanelScene());
        // The argument includes inactive objects, so the component is found even if the panel
        // failed to open, and the test can then report that itself.
        panel = app.Find("Canvas")->GetComponentInChildren<ClickRewardPanel>(true);
        ASSERT_TRUE(panel);
    }
    bool PanelShown() { return app.Find("Canvas/Panel") != nullptr; }
    // Gives -1 when the bar is hidden, which no fill amount equals, so a closed panel is not
    // mistaken for an empty bar.
    float Bar() { return app.Find("Canvas/Panel/Bar") ? panel->sliderValue->FillAmount() : -1; }
    // A tap takes two frames, press and release, and the click comes with the release. The pause
    // is left out after the last tap, so callers see the progress just after that click.
    void Taps(int n, double secondsApart) {
        for (int i = 0; i < n; ++i) {
            app.Tap(ButtonOnScreen);
            app.Step(); // the release: the click
            if (i + 1 < n && secondsApart > 0)
                app.StepSeconds(secondsApart);
        }
    }
};

} // namespace

// The flag is checked while the panel is still open: it is written on opening, not on closing, so
// a launch that ends halfway does not show the panel again.
TEST_F(TapPanelTest, TheFirstLaunchOpensThePanelAndMarksItHandledAtOnce) {
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(panel->clickValue(), 0);
    EXPECT_EQ(Prefs::GetInt("fristdeep", 0), 1);
    EXPECT_EQ(panel->sliderValue->Type(), ImageType::Filled);

    // The next launch: the flag is set, the panel stays hidden.
    app.LoadScene("Menu", PanelScene());
    EXPECT_FALSE(PanelShown());
}

// Each tap adds about 0.08, less a small drain between frames. Six taps give roughly 0.48 and stay
// under the threshold; a seventh makes about 0.56 and crosses it.
TEST_F(TapPanelTest, SevenQuickTapsCloseThePanelAndAskForAVideoButSixDoNot) {
    Taps(6, 0);
    EXPECT_TRUE(PanelShown());
    EXPECT_NEAR(panel->clickValue(), 0.48f, 0.02f);
    EXPECT_FALSE(app.Log().ContainsSubstring("openVideo"));
    EXPECT_TRUE(panel->playAnim->IsPlaying()) << "each tap replays the clip";

    // Read before the deciding tap, to show that the last value seen on the open bar was still
    // within the threshold.
    float before = panel->clickValue();
    Taps(1, 0);
    EXPECT_FALSE(PanelShown());
    // Closing does not reset the progress, so the value that crossed the threshold can still be
    // read.
    EXPECT_GT(panel->clickValue(), ClickRewardPanel::CloseAbove);
    EXPECT_LE(before, ClickRewardPanel::CloseAbove) << "the bar never shows more than half full";
    EXPECT_TRUE(app.Log().Contains("openVideo platform=LinuxDesktop, isTest=True, hasCallback=True"));
    EXPECT_FALSE(panel->playAnim->IsPlaying());
}

// The drain is about 0.08 a second, so 1.05 s takes away about 0.084, more than one tap adds. The
// progress is back at zero before the next tap, and twenty taps leave no more than a single step.
TEST_F(TapPanelTest, TapsMoreThanASecondApartNeverReachTheThreshold) {
    Taps(20, 1.05);
    EXPECT_TRUE(PanelShown());
    EXPECT_LE(panel->clickValue(), ClickRewardPanel::TapStep + 0.001f);
    EXPECT_FALSE(app.Log().ContainsSubstring("openVideo"));
}

TEST_F(TapPanelTest, TheProgressDrainsToZeroAndNoFurther) {
    Taps(3, 0);
    float afterTaps = panel->clickValue();
    app.StepSeconds(1);
    // One second takes off 0.08. Three taps gave at most 0.24, so the five seconds further down
    // are more than enough to reach zero.
    EXPECT_NEAR(panel->clickValue(), afterTaps - 0.08f, 0.005f);
    EXPECT_FLOAT_EQ(Bar(), panel->clickValue()) << "the bar shows the progress";
    app.StepSeconds(5);
    EXPECT_EQ(panel->clickValue(), 0);
    // Passing a negative value must not get below zero either, so the lower bound holds for a
    // direct call as well as for the drain.
    panel->clickValue(-3);
    EXPECT_EQ(panel->clickValue(), 0);
}

// Init clears the progress but leaves the panel open, whereas ClosePanel hides it. After that,
// OpenPanel must show it again with the progress at zero.
TEST_F(TapPanelTest, OpenInitAndClose) {
    Taps(2, 0);
    panel->Init();
    EXPECT_EQ(panel->clickValue(), 0);
    EXPECT_TRUE(PanelShown());
    panel->ClosePanel();
    EXPECT_FALSE(PanelShown());
    app.StepSeconds(1);
    panel->OpenPanel();
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(panel->clickValue(), 0);
}

// Half full after 15 s means about 1/30 a second, so 0.99 is reached at 0.99 x 30 = 29.7 s. The
// overlay has no _deeplink, which must end in a warning and not keep the bar from running.
TEST(StartupFlow, TheDefaultBarReaches99PercentAfterAbout29Point7SecondsAndThenStops) {
    TestApp app{AppOptions{.dt = 0.05}};
    app.LoadScene(
        "Menu",
        SceneOf(R"({"name": "Overlay", "rect": {}, "components": [{"type": "Loading", "Di": "Overlay/Fill"}],
        "children": [{"name": "Fill", "rect": {}, "components": [{"type": "Image", "fillAmount": 0}]}]})"));
    auto* fill = app.Find("Overlay/Fill")->GetComponent<Image>();
    app.StepSeconds(15);
    EXPECT_NEAR(fill->FillAmount(), 0.5f, 0.01f);
    int frames = 0;
    // The condition counts its own evaluations. The first one comes before any step, hence the
    // frames - 1 below: 294 steps of 0.05 s are 14.7 s, on top of the 15 s already run.
    ASSERT_TRUE(app.StepUntil([&] { return ++frames, fill->FillAmount() > 0.99f; }));
    double reachedAt = 15 + (frames - 1) * 0.05;
    EXPECT_NEAR(reachedAt, 29.7, 0.1);
    float held = fill->FillAmount();
    app.StepSeconds(10);
    // Compared exactly, because a bar that has stopped must not move by even a rounding step.
    EXPECT_EQ(fill->FillAmount(), held);
    EXPECT_TRUE(HasLine(app, LogLevel::Warning, "Loading has no first-launch panel to show."));
}

// ---- the shipped scenes -------------------------------------------------------------------------------

TEST(StartupFlow, ShippedFirstLaunchShowsTheTapPanelOverTheLoadingOverlay) {
    TestApp app;
    shell_tests::LoopbackLocationServices();
    ASSERT_TRUE(app.LoadShippedScene("health"));
    // One step leaves the advisory, which test mode skips, and the second lets the menu run.
    app.Step(2);
    ASSERT_EQ(ActiveScene(), "Menu");
    EXPECT_TRUE(app.Find("Canvas/LoadingOverlay"));
    ASSERT_TRUE(app.Find("Canvas/TapPanel"));
    for (int i = 0; i < 7; ++i) {
        // Screen y grows upwards, so 120 units below the centre at 960 is 840. Seven taps are the
        // number that closes the panel in the small scene above.
        app.Tap({540, 840}); // the tap button, 120 units below the centre
        app.Step();
    }
    EXPECT_FALSE(app.Find("Canvas/TapPanel"));
    EXPECT_TRUE(app.Log().Contains("openVideo test/editor direct reward"));
    app.StepSeconds(4);
    EXPECT_FALSE(app.Find("Canvas/LoadingOverlay")) << "the load companion takes the overlay away";
}

// The simulator turns test mode off, so the shipped advisory shows its panel instead of being
// skipped. No setting is written here, so the number is the one the simulator gives by default.
TEST(StartupFlow, ShippedAdvisoryThroughTheHostSimulator) {
    TestApp app{AppOptions{.hostSim = true}};
    shell_tests::LoopbackLocationServices();
    ASSERT_TRUE(app.LoadShippedScene("health"));
    EXPECT_TRUE(app.Find("Canvas/HealthPanel"));
    EXPECT_EQ(TextOf(app, "Canvas/HealthPanel/Agency"), "著作权人：" + shell::Constant::RightsHolder());
    EXPECT_EQ(TextOf(app, "Canvas/HealthPanel/RuanZhuHao"), "软著登记号：2024SR0000000");
    app.StepSeconds(3.1);
    EXPECT_EQ(ActiveScene(), "Menu");
}

TEST(StartupFlow, ShippedMenuButtonsOpenTheGamesThatExistAndWaitForTheOthers) {
    TestApp app;
    // Has to be stored before the menu loads, since the flag is read as the overlay starts; an
    // open tap panel would catch the tap below.
    Prefs::SetInt("fristdeep", 1); // not the first launch: no tap panel in the way
    ASSERT_TRUE(app.LoadShippedScene("Menu"));
    app.StepSeconds(4.1); // the loading overlay has gone
    ASSERT_FALSE(app.Find("Canvas/LoadingOverlay"));
    // Compares the buttons with IsAvailable instead of fixed answers, so the test holds whichever
    // game scenes exist. The rule is that a button is either enabled or shows its notice, never
    // both.
    for (const char* name : {"PuzzleButton", "RunnerButton"}) {
        SceneObject* button = app.Find(std::string("Canvas/") + name);
        ASSERT_TRUE(button) << name;
        auto* link = button->GetComponent<shell::SceneLink>();
        EXPECT_EQ(button->GetComponent<Button>()->Interactable(), link->IsAvailable()) << name;
        EXPECT_EQ(app.Find(std::string("Canvas/") + name + "/Soon") != nullptr, !link->IsAvailable()) << name;
        EXPECT_EQ(TextOf(app, std::string("Canvas/") + name + "/Soon"),
                  link->IsAvailable() ? "<missing>" : "敬请期待"); // the menus speak Chinese here
    }
    auto* puzzle = app.Find("Canvas/PuzzleButton")->GetComponent<shell::SceneLink>();
    // The skip comes after the loop, so the checks on both buttons have already counted when the
    // puzzle cannot be opened.
    if (!puzzle->IsAvailable())
        GTEST_SKIP() << "the puzzle's loading screen is not in the build yet";
    app.Tap({540, 1000}); // the puzzle button, 40 units above the centre
    app.Step(2);
    EXPECT_EQ(ActiveScene(), "LoadingScreen");
}
