// The small always-on shell behaviours and the first-play flag.
#include "shell/ShellFixtures.h"

#include "engine/data/Prefs.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "shell/FreshMan.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace engine;
using shell_tests::SceneOf;
using testing_support::TestApp;

namespace {

// ActiveScene dereferences the active scene, so a test must load one before calling it.
struct ShellTest : ::testing::Test {
    TestApp app;
    std::string ActiveScene() const { return World::Get().ActiveScene()->name; }
};

} // namespace

// The stored flag moves from missing to 1 to 10 and then stays there. Only the missing flag
// selects level zero and leads to Splash; the other two cases stay in Menu.
TEST_F(ShellTest, TheVeryFirstPlayGoesThroughSplashAndLaterOnesCloseTheFirstPlay) {
    app.RegisterScene("Splash", SceneOf(R"({"name": "Router"})"));
    struct Case {
        std::optional<int> stored;
        int firstPlayAfter;
        bool selectsLevelZero;
        std::string sceneAfter;
    } cases[] = {
        {std::nullopt, 1, true, "Splash"},
        {1, 10, false, "Menu"},
        {10, 10, false, "Menu"},
    };
    for (auto& c : cases) {
        // Prefs outlive a scene load, so without this the SelectedLevel written by the first case
        // would still be there in the second, which expects none.
        Prefs::DeleteAll();
        if (c.stored)
            Prefs::SetInt("FirstPlay", *c.stored);
        app.LoadScene("Menu", SceneOf(R"({"name": "Start", "components": [{"type": "LoadToStart"}]})"));
        // The scene change takes effect during a step, so the active scene is checked after it.
        app.Step();
        // The fallback of -1 is no value the flag takes here, so a missing key cannot pass for a
        // stored one.
        EXPECT_EQ(Prefs::GetInt("FirstPlay", -1), c.firstPlayAfter) << c.firstPlayAfter;
        EXPECT_EQ(Prefs::Has("SelectedLevel"), c.selectsLevelZero);
        if (c.selectsLevelZero) {
            EXPECT_EQ(Prefs::GetInt("SelectedLevel", -1), 0);
        }
        EXPECT_EQ(ActiveScene(), c.sceneAfter);
    }
}

TEST_F(ShellTest, TheTutorialPanelShowsUntilTheFirstPlayIsOver) {
    // The component sits on Guide and names the panel by path, because the panel itself starts
    // inactive and has to be switched on from outside.
    const char* scene = R"({"objects": [
        {"name": "Guide", "components": [{"type": "FreshMan", "ui": "Tutorial"}]},
        {"name": "Tutorial", "active": false}]})";
    for (auto [stored, shown] : {std::pair{0, true}, {1, true}, {10, false}}) {
        Prefs::SetInt("FirstPlay", stored);
        app.LoadScene("Menu", scene);
        // Find passes over inactive objects, so a non-null result means the panel is showing, not
        // merely that it exists.
        EXPECT_EQ(World::Get().Find("Tutorial") != nullptr, shown) << stored;
        EXPECT_EQ(Prefs::GetInt("FirstPlay", -1), stored) << "FreshMan only reads the flag";
    }
    // Shown again each time it is enabled, once the flag allows it.
    Prefs::SetInt("FirstPlay", 1);
    // The last loop pass stored 10 and left the panel hidden, so Find could not return it. The
    // pointer is taken from the component's own reference instead.
    SceneObject* guide = app.Find("Guide");
    SceneObject* tutorial = guide->GetComponent<shell::FreshMan>()->ui.Get();
    ASSERT_TRUE(tutorial);
    guide->SetActive(false);
    tutorial->SetActive(false);
    // Both objects were switched off first, so the panel can only be active again because enabling
    // Guide showed it.
    guide->SetActive(true);
    EXPECT_TRUE(tutorial->ActiveSelf());
}

// Game is not in the scene list, so the target cannot be worked out from the current scene: it is
// the second entry, counted from zero.
TEST_F(ShellTest, TheTutorialReturnButtonGoesToScenePositionOne) {
    app.RegisterScene("Zero", SceneOf(""));
    app.RegisterScene("One", SceneOf(""));
    app.SetSceneList({"Zero", "One"});
    app.LoadScene("Game", SceneOf(R"({"name": "Guide", "components": [{"type": "FreshMan"}]})"));
    app.Find("Guide")->GetComponent<shell::FreshMan>()->OnReturnClick();
    app.Step();
    EXPECT_EQ(ActiveScene(), "One");
}

TEST(ShellBehaviour, TheLoadCompanionHidesItsObjectFourSecondsAfterItStarts) {
    // A step of 0.1 s lets the checks bracket the delay: the overlay is still there after 3.9 s
    // and gone after 4.1 s.
    TestApp slow{AppOptions{.dt = 0.1}};
    slow.LoadScene("Menu", SceneOf(R"({"name": "Overlay", "components": [{"type": "load"}]})"));
    slow.StepSeconds(3.9);
    EXPECT_TRUE(slow.Find("Overlay"));
    slow.StepSeconds(0.2);
    EXPECT_FALSE(slow.Find("Overlay"));
}

TEST_F(ShellTest, TheBackKeyClosesThePanelWhenReleased) {
    app.LoadScene("Menu", SceneOf(R"({"name": "Panel", "components": [{"type": "GoAwayAtEscapeKey"}]})"));
    // The key goes down in this frame and comes up in the next step. The panel must survive the
    // first, so reacting to the press instead of the release would fail here.
    app.Key(Key::Escape); // the frame it goes down
    EXPECT_TRUE(app.Find("Panel"));
    app.Step(); // the frame it comes up
    EXPECT_FALSE(app.Find("Panel"));
}

TEST_F(ShellTest, TheScreenNeverSleeps) {
    // Starts from the other value, so the check cannot pass on a setting left over from earlier.
    Screen::SetSleepTimeout(Screen::SystemSetting);
    app.LoadScene("health", SceneOf(R"({"name": "Screen", "components": [{"type": "ScreenSettings"}]})"));
    EXPECT_EQ(Screen::SleepTimeout(), Screen::NeverSleep);
}

TEST_F(ShellTest, AMenuLinkOpensItsSceneOrWaitsDisabledUntilTheSceneExists) {
    app.RegisterScene("Puzzle", SceneOf(""));
    // The three placeholders are the button's name, its target scene and the name again, the last
    // one as part of the full path to the notice. They must be filled in that order.
    const char* button = R"({"name": "%s", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"},
        {"type": "SceneLink", "sceneName": "%s", "unavailableNotice": "Canvas/%s/Soon"}],
        "children": [{"name": "Soon", "active": false}]})";
    // snprintf cuts off at 511 characters, which would leave broken JSON, so the buffer has to
    // grow along with the template.
    auto make = [&](const char* name, const char* scene) {
        char buf[512];
        std::snprintf(buf, sizeof buf, button, name, scene, name);
        return std::string(buf);
    };
    app.LoadScene(
        "Menu",
        SceneOf(R"({"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [)" +
                make("Open", "Puzzle") + "," + make("Later", "NotBuiltYet") + "]}"));
    // NotBuiltYet is never registered, so this button has to be disabled with its notice switched
    // on, and a click on it reports false.
    auto* later = app.Find("Canvas/Later")->GetComponent<Button>();
    EXPECT_FALSE(later->Interactable());
    EXPECT_TRUE(app.Find("Canvas/Later/Soon"));
    EXPECT_FALSE(later->Click());

    auto* open = app.Find("Canvas/Open")->GetComponent<Button>();
    EXPECT_TRUE(open->Interactable());
    EXPECT_FALSE(app.Find("Canvas/Open/Soon"));
    // Click reports that it was accepted, but the new scene becomes active only in the step that
    // follows.
    EXPECT_TRUE(open->Click());
    app.Step();
    EXPECT_EQ(ActiveScene(), "Puzzle");
}
