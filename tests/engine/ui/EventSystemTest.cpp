/*
 * Checks where presses go: which graphic is hit, when a button clicks, which listeners run, and
 * when a press reaches the world behind the interface. Most tests load a scene with a button lying
 * over a large collider, and read the shared g_pointerEvents list, where UiProbe logs both
 * listener messages and world presses. An empty list thus means that neither happened. The list
 * outlives a single test, so it has to be empty before the taps being compared. The tests of hit
 * order ask EventSystem directly, without any input.
 */
#include "support/TestApp.h"

#include "engine/data/Template.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {

std::vector<std::string> g_pointerEvents;

// Records the messages scene-bound listeners send, and world presses.
class UiProbe : public Component {
protected:
    void OnCreate() override {
        for (const char* name : {"OnPlay", "OnToggle", "OnSlide"})
            RegisterMessage(name, [name](const MessageArg& arg) {
                // The argument follows the name: the int 3 gives "OnPlay 3" and the string "item"
                // gives "OnPlay item".
                std::string text = name;
                if (auto* i = std::get_if<int>(&arg))
                    text += " " + std::to_string(*i);
                else if (auto* f = std::get_if<float>(&arg))
                    text += " " + std::to_string(*f);
                else if (auto* s = std::get_if<std::string>(&arg))
                    text += " " + *s;
                g_pointerEvents.push_back(text);
            });
    }
    // The object's name goes in front, so the log tells who was pressed. A probe sitting on a
    // button, as in the template test, logs nothing here when the button takes the press.
    void OnPointerDown(const PointerEvent&) override { g_pointerEvents.push_back(Name() + " world press"); }
};
TEST_COMPONENT(UiProbe)

// 1080 x 1920 screen. The Play button is 200 x 100 at the centre (440..640, 910..1010) with a label
// inside; below it in the world a collider that must not get presses the button took.
const char* ButtonScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
   "components": [{"type": "Camera", "orthographicSize": 9.6}]},
  {"name": "Receiver", "components": [{"type": "UiProbe"}]},
  {"name": "Ground", "components": [{"type": "BoxCollider2D", "size": [10, 10]}, {"type": "UiProbe"}]},
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}, {"type": "FadeGroup"}],
   "children": [
     {"name": "Play", "rect": {"sizeDelta": [200, 100]},
      "components": [{"type": "Image"},
                     {"type": "Button", "onClick": [{"target": "Receiver", "message": "OnPlay", "argument": 3}]}],
      "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    "components": [{"type": "TextLabel", "text": "开始"}]}]}]}]})";

// The extra step lets the app advance once more after the tap, so callers can compare results
// right away.
void TapAndSettle(TestApp& app, Vec2 at) {
    app.Tap(at);
    app.Step();
}

} // namespace

TEST(InterfaceButton, ATapRunsSceneAndRuntimeListenersAndKeepsItFromTheWorld) {
    TestApp app;
    app.LoadScene("S", ButtonScene);
    auto* button = app.Find("Canvas/Play")->GetComponent<Button>();
    int runtime = 0;
    // Runs beside the listener wired in the scene; one tap must call both, once each.
    button->onClick.AddListener([&runtime] { ++runtime; });

    g_pointerEvents.clear();
    TapAndSettle(app, {540, 960}); // on the label, inside the button
    // The point also lies over Ground, so the lack of a "Ground world press" entry shows that the
    // button kept the press to itself.
    EXPECT_EQ(g_pointerEvents, (std::vector<std::string>{"OnPlay 3"}));
    EXPECT_EQ(runtime, 1);

    g_pointerEvents.clear();
    // The camera shows 19.2 units over 1920 pixels, so 360 pixels below the centre are 3.6 units,
    // still within the collider's half height of 5.
    TapAndSettle(app, {540, 600}); // below the button: the world gets it
    EXPECT_EQ(g_pointerEvents, (std::vector<std::string>{"Ground world press"}));
    EXPECT_EQ(runtime, 1);
}

TEST(InterfaceButton, RemoveAllListenersKeepsTheSceneWiring) {
    TestApp app;
    app.LoadScene("S", ButtonScene);
    auto* button = app.Find("Canvas/Play")->GetComponent<Button>();
    int a = 0, b = 0;
    auto tokenA = button->onClick.AddListener([&a] { ++a; });
    button->onClick.AddListener([&b] { ++b; });
    // The token removes just the listener it was handed out for; b stays and counts the next tap.
    button->onClick.RemoveListener(tokenA);
    g_pointerEvents.clear();
    TapAndSettle(app, {540, 960});
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    button->onClick.RemoveAllListeners();
    TapAndSettle(app, {540, 960});
    EXPECT_EQ(b, 1);
    // One entry for each of the two taps: the scene's listener also survives the removal of the
    // runtime ones.
    EXPECT_EQ(g_pointerEvents, (std::vector<std::string>{"OnPlay 3", "OnPlay 3"}));
    EXPECT_EQ(button->onClick.PersistentListeners().size(), 1u);

    // A listener that removes another during the click: the removed one is not called any more.
    int c = 0;
    // Declared ahead of both listeners and captured by reference, because the token to remove
    // exists only after the second AddListener. It is filled in before the tap makes the first
    // listener read it.
    InterfaceEvent<>::Token later = 0;
    button->onClick.AddListener([&] { button->onClick.RemoveListener(later); });
    later = button->onClick.AddListener([&c] { ++c; });
    TapAndSettle(app, {540, 960});
    EXPECT_EQ(c, 0);
}

TEST(InterfaceButton, PressAndReleaseMustBothBeOnTheButton) {
    TestApp app;
    app.LoadScene("S", ButtonScene);
    g_pointerEvents.clear();
    app.Press({540, 960});
    app.Step();
    EXPECT_EQ(app.Find("Canvas/Play")->GetComponent<Button>()->CurrentState(), SelectionState::Pressed);
    // Outside the button (440..640, 910..1010) and also below Ground, whose lower edge is at y
    // 460, so neither a click nor a world press can be logged.
    app.Release({900, 300}); // dragged off before letting go
    app.Step();
    EXPECT_TRUE(g_pointerEvents.empty());
    // A press that ends elsewhere must not leave the button looking pressed.
    EXPECT_EQ(app.Find("Canvas/Play")->GetComponent<Button>()->CurrentState(), SelectionState::Normal);
}

TEST(InterfaceButton, FadeGroupsDecideWhatIsHitAndWhatClicks) {
    TestApp app;
    app.LoadScene("S", ButtonScene);
    auto* group = app.Find("Canvas")->GetComponent<FadeGroup>();
    auto* button = app.Find("Canvas/Play")->GetComponent<Button>();

    // Not interactable: the button still covers the world, but nothing clicks; it shows disabled.
    group->SetInteractable(false);
    g_pointerEvents.clear();
    TapAndSettle(app, {540, 960});
    // Neither entry may appear: no "OnPlay 3", because the group forbids interaction, and no world
    // press, because the group still blocks.
    EXPECT_TRUE(g_pointerEvents.empty());
    EXPECT_EQ(button->CurrentState(), SelectionState::Disabled);
    // The disabled state also has to reach the picture, as the tint of the Image on the same
    // object.
    EXPECT_EQ(app.Find("Canvas/Play")->GetComponent<Image>()->Tint(), button->Colors().disabledColor);

    // Not blocking: a hidden view lets the press through to the world.
    group->SetInteractable(true);
    group->SetBlocksRaycasts(false);
    TapAndSettle(app, {540, 960});
    // The list was still empty from the check above, so this entry belongs to the latest tap. With
    // blocking off the button is not hit at all, although it is interactable again.
    EXPECT_EQ(g_pointerEvents, (std::vector<std::string>{"Ground world press"}));

    // The button's own flag.
    group->SetBlocksRaycasts(true);
    // The group allows everything again at this point, so what follows is due to this flag alone.
    button->SetInteractable(false);
    g_pointerEvents.clear();
    TapAndSettle(app, {540, 960});
    EXPECT_TRUE(g_pointerEvents.empty());
    // The flag also stops clicks made from code, and the return value says so.
    EXPECT_FALSE(button->Click());
}

// Back spans 340..740 by 760..1160 on the screen and lies behind Child, Front, Ghost and Open at
// the points tested. Whenever one of those is skipped, the hit must fall to Back instead of
// getting lost.
TEST(InterfaceHitTest, TopMostTargetByCanvasOrderThenHierarchy) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
      {"name": "High", "rect": {}, "components": [{"type": "Canvas", "sortingOrder": 5}],
       "children": [{"name": "Top", "rect": {"sizeDelta": [100, 100], "anchoredPosition": [300, 0]},
                     "components": [{"type": "Image"}]}]},
      {"name": "Low", "rect": {}, "components": [{"type": "Canvas", "sortingOrder": 1}],
       "children": [
         {"name": "Back", "rect": {"sizeDelta": [400, 400]}, "components": [{"type": "Image"}],
          "children": [{"name": "Child", "rect": {"sizeDelta": [100, 100]}, "components": [{"type": "Image"}]}]},
         {"name": "Front", "rect": {"sizeDelta": [100, 100], "anchoredPosition": [100, 0]},
          "components": [{"type": "Image"}]},
         {"name": "Ghost", "rect": {"sizeDelta": [100, 100], "anchoredPosition": [-100, 0]},
          "components": [{"type": "Image", "raycastTarget": false}]},
         {"name": "Cover", "rect": {"sizeDelta": [200, 200], "anchoredPosition": [300, 0]},
          "components": [{"type": "Image"}]},
         {"name": "Open", "rect": {"sizeDelta": [100, 100], "anchoredPosition": [0, -150]},
          "components": [{"type": "Image"}, {"type": "FadeGroup", "blocksRaycasts": false}]}]}]})");
    struct Case {
        Vec2 screen;
        const char* expected; // "" = nothing
    };
    // The screen centre is (540, 960).
    const Case cases[] = {
        {{540, 960}, "Child"}, // a child above its parent
        {{640, 960}, "Front"}, // a later sibling above an earlier one
        {{440, 960}, "Back"},  // the ghost takes no hits
        {{840, 960}, "Top"},   // a canvas of higher sorting order above Cover, though listed first
        {{540, 810}, "Back"},  // the open group lets the hit through
        {{540, 1500}, ""},
    };
    for (const auto& c : cases) {
        Graphic* g = EventSystem::RaycastTop(c.screen);
        // A miss becomes an empty string, so one comparison serves both hits and misses.
        EXPECT_EQ(g ? g->Name() : std::string(), c.expected) << c.screen.x << "," << c.screen.y;
    }
    // Back ends at x 740, so only Top (790..890) and Cover (740..940) lie under this point.
    EXPECT_EQ(EventSystem::RaycastAll({840, 960}).size(), 2u); // Top, then Cover
}

TEST(InterfaceHitTest, PointerOverTheInterfacePerPointerAndFinger) {
    TestApp app;
    app.LoadScene("S", ButtonScene);
    app.Press({540, 960});
    app.Step();
    EXPECT_TRUE(EventSystem::IsPointerOverInterface());
    app.Release({540, 960});
    app.Step();
    // Moves the pointer without pressing, so the answer has to follow its position and not the
    // last press.
    app.App().Step([] { Input::PointerMove({100, 100}); });
    EXPECT_FALSE(EventSystem::IsPointerOverInterface());

    // Fingers answer by their id: one on the button, one beside it.
    app.App().Step([] {
        auto& touches = Input::Mutable().touches;
        // The ids 3 and 7 are deliberately not list positions: a lookup by index instead of by
        // fingerId would fail the checks below.
        touches.push_back(Touch{3, TouchPhase::Began, {540, 960}, {0, 0}});
        touches.push_back(Touch{7, TouchPhase::Began, {100, 100}, {0, 0}});
    });
    EXPECT_TRUE(EventSystem::IsPointerOverInterface(3));
    EXPECT_FALSE(EventSystem::IsPointerOverInterface(7));
    EXPECT_FALSE(EventSystem::IsPointerOverInterface(9)); // no such finger
    app.App().Step([] {
        for (auto& t : Input::Mutable().touches)
            t.phase = TouchPhase::Ended;
    });
    // One more step passes after the step that saw the fingers end; finger 3 must then no longer
    // count, although its last position was on the button.
    app.Step();
    EXPECT_FALSE(EventSystem::IsPointerOverInterface(3));
}

TEST(InterfaceButton, AListenerWhoseTargetIsGoneIsReported) {
    TestApp app;
    app.LoadScene("S", ButtonScene);
    Destroy(app.Find("Receiver"));
    // Lets a step pass after Destroy, so that the tap meets a target that is already gone.
    app.Step();
    TapAndSettle(app, {540, 960});
    // The warning names the button's path and the message, which is enough to find the broken
    // wiring in a scene.
    EXPECT_TRUE(
        app.Log().Contains("Button Canvas/Play: the target of the listener \"OnPlay\" no longer exists."));
}

TEST(InterfaceButton, TemplatesAndCopiesKeepLayoutAndWiring) {
    TestApp app;
    app.LoadScene("S", ButtonScene);
    auto blueprint = Template::FromText(
        R"({"name": "Item", "rect": {"sizeDelta": [100, 100], "anchoredPosition": [0, -300]},
        "components": [{"type": "Image"}, {"type": "UiProbe"},
                       {"type": "Button", "onClick": [{"target": ".", "message": "OnPlay", "argument": "item"}]}]})",
        "test item");
    // The template's listener has the target ".", meaning the object that carries the button, so
    // it works without knowing any path in the scene.
    SceneObject* item = Instantiate(blueprint, app.Find("Canvas"));
    ASSERT_NE(item, nullptr);
    SceneObject* copy = Instantiate(item, app.Find("Canvas"));
    // The copy starts out at the item's place, (0, -300). Moving it to (0, 300) separates them on
    // the screen: the item at y 660, the copy at y 1260.
    dynamic_cast<RectTransform*>(copy->GetTransform())->SetAnchoredPosition({0, 300});
    // Added to the copy alone, so "copy" may appear only after the second tap.
    copy->GetComponent<Button>()->onClick.AddListener([] { g_pointerEvents.push_back("copy"); });

    g_pointerEvents.clear();
    TapAndSettle(app, {540, 660});  // the item
    TapAndSettle(app, {540, 1260}); // the copy: its listener names the copy itself
    EXPECT_EQ(g_pointerEvents, (std::vector<std::string>{"OnPlay item", "OnPlay item", "copy"}));
    // Both objects log the same text, so the log cannot tell whose probe was called. This check
    // shows that copying pointed the listener at the copy and not back at the item.
    EXPECT_EQ(copy->GetComponent<Button>()->onClick.PersistentListeners().at(0).target.Get(), copy);
}
