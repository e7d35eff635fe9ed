/*
 * Tests how panels and popups fade, grow and report, and how the manager maps view ids to them.
 * Each test builds the same small scene with its own manager settings, then calls views directly
 * or through the manager and steps simulated time. Two probe classes count the shown and hidden
 * callbacks, so a test can tell a finished transition from one that has only begun. Visibility
 * flips as soon as the call is made, while the callbacks wait for the animation to end.
 */
#include "support/TestApp.h"

#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "puzzle/ui/BasePanel.h"
#include "puzzle/ui/BasePopup.h"
#include "puzzle/ui/UIManager.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

using namespace Tessary;
using testing_support::TestApp;

namespace {

class ProbePanel : public BasePanel {
public:
    int shown = 0, hidden = 0;

protected:
    void OnShown() override { ++shown; }
    void OnHidden() override { ++hidden; }
};
// Load's scene JSON refers to the class by this string, so the two must stay the same.
TEST_COMPONENT_NAMED(ProbePanel, "PuzzleProbePanel")

class ProbePopup : public BasePopup {
public:
    int shown = 0, hidden = 0;

protected:
    void OnShown() override { ++shown; }
    void OnHidden() override { ++hidden; }
};
TEST_COMPONENT_NAMED(ProbePopup, "PuzzleProbePopup")

// Frames of 0.05 s: a 0.25 s fade takes 5 steps, a 0.35 s grow 7, a 0.245 s shrink 5.
struct Views : ::testing::Test {
    TestApp app{engine::AppOptions{.dt = 0.05}};

    // The text is spliced in after a trailing comma inside the UIManager object, so it must hold
    // at least one complete JSON field and no closing brace. One frame is stepped before the test
    // goes on.
    void Load(const std::string& managerFields) {
        app.LoadScene("Views", R"({"objects": [
          {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
            {"name": "Game", "rect": {}, "components": [{"type": "PuzzleProbePanel"}]},
            {"name": "Other", "rect": {}, "components": [{"type": "PuzzleProbePanel"}]},
            {"name": "Instant", "rect": {}, "components": [{"type": "PuzzleProbePanel", "fadeDuration": 0}]},
            {"name": "Setting", "rect": {}, "components": [{"type": "PuzzleProbePopup", "rootContent": "Canvas/Setting/Content"}],
             "children": [{"name": "Content", "rect": {}}]},
            {"name": "Bare", "components": [{"type": "PuzzleProbePopup"}]}]},
          {"name": "UI", "components": [{"type": "UIManager", )" +
                                   managerFields + R"(}]}]})");
        app.Step();
    }
    // The object must be a child of Canvas in Load's scene, since the result of Find is used
    // without a null check. T may be a base class of the component.
    template <class T> T* View(const char* name) {
        return app.Find(std::string("Canvas/") + name)->GetComponent<T>();
    }
    float Alpha(const char* name) {
        return app.Find(std::string("Canvas/") + name)->GetComponent<engine::FadeGroup>()->Alpha();
    }
    float ContentScale() { return app.Find("Canvas/Setting/Content")->GetTransform()->LocalScale().x; }
    UIManager* Manager() { return app.Find("UI")->GetComponent<UIManager>(); }
};

} // namespace

TEST_F(Views, TheFirstEntryForAnIdWinsAndTheDefaultIsShownAtCreation) {
    Load(R"("views": [{"id": "Game", "view": "Canvas/Game"}, {"id": "Game", "view": "Canvas/Other"},
                      {"id": "Setting", "view": "Canvas/Setting"}], "defaultView": "Game")");
    EXPECT_EQ(Manager()->GetView(ViewId::Game), View<BasePanel>("Game"));
    EXPECT_EQ(Manager()->GetView<ProbePopup>(ViewId::Setting), View<ProbePopup>("Setting"));
    // The id is registered, but its view is a ProbePanel, so asking for it as a popup gives null.
    EXPECT_EQ(Manager()->GetView<ProbePopup>(ViewId::Game), nullptr);
    // Long enough for the 0.25 s fade in and for the popup's full hide of 0.25 + 0.245 s.
    app.StepSeconds(1.0);
    EXPECT_TRUE(View<ProbePanel>("Game")->IsVisible());
    EXPECT_EQ(View<ProbePanel>("Other")->shown, 0);
    EXPECT_EQ(View<ProbePopup>("Setting")->hidden, 1); // the other registered views were hidden
}

TEST_F(Views, ShowingTheGameViewStartsTheSettingsHideInTheSameFrame) {
    Load(R"("views": [{"id": "Game", "view": "Canvas/Game"}, {"id": "Setting", "view": "Canvas/Setting"}],
            "showDefaultOnAwake": false)");
    auto* setting = View<ProbePopup>("Setting");
    // An instant show puts the popup at full opacity, which the alpha of 0.8 below relies on.
    setting->Show(true);
    ASSERT_TRUE(setting->IsVisible());
    Manager()->Show(ViewId::Game);
    EXPECT_FALSE(setting->IsVisible());
    EXPECT_FALSE(app.Find("Canvas/Setting")->GetComponent<engine::FadeGroup>()->Interactable());
    // One step is 0.05 / 0.25 = 0.2 of the fade, so the popup drops to 0.8 as the panel rises to
    // 0.2.
    EXPECT_NEAR(Alpha("Setting"), 0.8f, 1e-4f); // both first steps ran inside the call
    EXPECT_NEAR(Alpha("Game"), 0.2f, 1e-4f);
}

TEST_F(Views, UnregisteredShopOrSettingWithNothingInTheSceneDoNothing) {
    Load(R"("views": [], "showDefaultOnAwake": false)");
    Manager()->Show(ViewId::Shop);
    Manager()->Hide(ViewId::Setting);
    Manager()->Show(ViewId::GameWin);
    // Callbacks come at the end of a fade, so the counts mean something only after one would have
    // finished.
    app.StepSeconds(1.0);
    for (const char* name : {"Game", "Other", "Instant"})
        EXPECT_EQ(View<ProbePanel>(name)->shown + View<ProbePanel>(name)->hidden, 0) << name;
    EXPECT_EQ(View<ProbePopup>("Setting")->shown + View<ProbePopup>("Setting")->hidden, 0);
    EXPECT_FALSE(app.Log().ContainsSubstring("Unknown component type"));
}

TEST_F(Views, APopupGrowsAfterItsFadeAndShrinksAfterItsFade) {
    Load(R"("showDefaultOnAwake": false)");
    auto* popup = View<ProbePopup>("Setting");
    popup->Show();
    app.StepSeconds(0.2);
    EXPECT_EQ(ContentScale(), 0.f); // only the backdrop fades in
    EXPECT_GT(Alpha("Setting"), 0.f);
    app.StepSeconds(0.3); // 0.5 s: growing
    EXPECT_EQ(popup->shown, 0);
    EXPECT_GT(ContentScale(), 0.f);
    app.StepSeconds(0.2); // 0.7 s: fade 0.25 + grow 0.35 are over
    EXPECT_EQ(popup->shown, 1);
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_EQ(ContentScale(), 1.f);

    popup->Hide();
    EXPECT_FALSE(popup->IsVisible());
    // At most 0.1 s of the shrink has passed, short of 63 % of 0.245 s, about 0.154 s, so the
    // scale is still exactly 1.
    app.StepSeconds(0.3); // faded out; the shrink keeps full size for its first 63 %
    EXPECT_EQ(Alpha("Setting"), 0.f);
    EXPECT_EQ(ContentScale(), 1.f);
    EXPECT_EQ(popup->hidden, 0);
    app.StepSeconds(0.25); // 0.55 s > 0.25 + 0.245
    EXPECT_EQ(popup->hidden, 1);
    EXPECT_EQ(ContentScale(), 0.f);
}

TEST_F(Views, APopupWithoutContentOnlyFades) {
    Load(R"("showDefaultOnAwake": false)");
    auto* bare = View<ProbePopup>("Bare");
    ASSERT_EQ(bare->rootContent.Get(), nullptr);
    bare->Show();
    // Enough for the 0.25 s fade alone; waiting for a 0.35 s grow as well would leave the count at
    // 0.
    app.StepSeconds(0.3);
    EXPECT_EQ(bare->shown, 1);
    bare->Hide();
    app.StepSeconds(0.3);
    EXPECT_EQ(bare->hidden, 1);
}

TEST_F(Views, AnInstantShowCancelsAFadeOutWhichThenNeverReportsHidden) {
    Load(R"("showDefaultOnAwake": false)");
    auto* panel = View<ProbePanel>("Game");
    panel->Show(true);
    panel->Hide();
    // With the step taken inside Hide, about three of the five fade steps are done, so the panel
    // is caught half faded.
    app.StepSeconds(0.1);
    panel->Show(true);
    EXPECT_EQ(Alpha("Game"), 1.f);
    // Outlasts what was left of the fade out, so a fade still running would have raised the hidden
    // count by now.
    app.StepSeconds(0.5);
    EXPECT_EQ(panel->hidden, 0);
    EXPECT_EQ(panel->shown, 2);
    EXPECT_TRUE(panel->IsVisible());
}

TEST_F(Views, HidingAHiddenPanelFadesItFromFullOpacityAgain) {
    Load(R"("showDefaultOnAwake": false)");
    auto* panel = View<ProbePanel>("Game");
    panel->Hide();
    app.StepSeconds(0.5);
    EXPECT_EQ(panel->hidden, 1);
    EXPECT_EQ(Alpha("Game"), 0.f);
    panel->Hide();
    // The fade restarts from 1 and its first step runs inside Hide, so alpha jumps from 0 to 0.8.
    EXPECT_NEAR(Alpha("Game"), 0.8f, 1e-4f);
    app.StepSeconds(0.5);
    EXPECT_EQ(panel->hidden, 2);
}

// No time is stepped between the calls and the checks, so state, alpha and callback must all be
// settled on return.
TEST_F(Views, AZeroFadeDurationShowsAndHidesWithinTheCall) {
    Load(R"("showDefaultOnAwake": false)");
    auto* panel = View<ProbePanel>("Instant");
    panel->Show();
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->shown, 1);
    EXPECT_EQ(Alpha("Instant"), 1.f);
    panel->Hide();
    EXPECT_EQ(panel->hidden, 1);
    EXPECT_EQ(Alpha("Instant"), 0.f);
}
