/*
 * Drives toggles, a slider and an on-screen joystick with simulated pointer and touch input, then
 * checks both their state and the messages they send. The tests load one common JSON scene in
 * which a ControlProbe receives the onValueChanged messages and writes them as text into the
 * shared g_calls list. That list outlives a single test, so a test that compares it clears it
 * first. Input goes through TestApp or the Finger and Drag helpers, and presses and releases need
 * a step of the app before their effect is read.
 */
#include "support/TestApp.h"

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenJoystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using testing_support::TestApp;

namespace {

std::vector<std::string> g_calls;

class ControlProbe : public Component {
protected:
    void OnCreate() override {
        // The handlers run long after this loop has ended, so they capture the name pointer by
        // value; it points at a string literal, which lives as long as the program.
        for (const char* name : {"OnToggle", "OnSlide"})
            RegisterMessage(name, [name](const MessageArg& arg) {
                // An entry is the message name plus a space and the number, if the argument is an
                // int or a float. std::to_string writes floats with six decimals, so 0.25f is
                // logged as "OnSlide 0.250000". Other argument types leave the bare name.
                std::string text = name;
                if (auto* i = std::get_if<int>(&arg))
                    text += " " + std::to_string(*i);
                else if (auto* f = std::get_if<float>(&arg))
                    text += " " + std::to_string(*f);
                g_calls.push_back(text);
            });
    }
};
TEST_COMPONENT(ControlProbe)

// Screen 1080 x 1920, centre (540, 960).
const char* Controls = R"({"objects": [
  {"name": "Receiver", "components": [{"type": "ControlProbe"}]},
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}, {"type": "ToggleGroup"}],
   "children": [
     {"name": "ToggleA", "rect": {"sizeDelta": [100, 100], "anchoredPosition": [-200, 400]},
      "components": [{"type": "Image"}, {"type": "Toggle", "isOn": true, "graphic": "Canvas/ToggleA/Check",
        "group": "Canvas", "onValueChanged": [{"target": "Receiver", "message": "OnToggle"}]}],
      "children": [{"name": "Check", "rect": {}, "components": [{"type": "Image", "raycastTarget": false}]}]},
     {"name": "ToggleB", "rect": {"sizeDelta": [100, 100], "anchoredPosition": [200, 400]},
      "components": [{"type": "Image"}, {"type": "Toggle", "isOn": false, "graphic": "Canvas/ToggleB/Check",
        "group": "Canvas", "onValueChanged": [{"target": "Receiver", "message": "OnToggle"}]}],
      "children": [{"name": "Check", "rect": {}, "components": [{"type": "Image", "raycastTarget": false}]}]},
     {"name": "Slider", "rect": {"sizeDelta": [200, 20]},
      "components": [{"type": "Image"}, {"type": "Slider", "fillRect": "Canvas/Slider/Fill Area/Fill",
        "handleRect": "Canvas/Slider/Handle Area/Handle",
        "onValueChanged": [{"target": "Receiver", "message": "OnSlide"}]}],
      "children": [
        {"name": "Fill Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "children": [{"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [0, 0]},
                       "components": [{"type": "Image", "raycastTarget": false}]}]},
        {"name": "Handle Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "children": [{"name": "Handle", "rect": {"sizeDelta": [20, 20]}, "components": [{"type": "Image"}]}]}]},
     {"name": "Stick", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [300, 300],
                                "sizeDelta": [200, 200]},
      "components": [{"type": "Image"}, {"type": "ScreenJoystick", "handleRange": 100}],
      "children": [{"name": "Handle", "rect": {"sizeDelta": [50, 50]}, "components": [{"type": "Image"}]}]},
     {"name": "Jump", "rect": {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-200, 300],
                               "sizeDelta": [150, 150]},
      "components": [{"type": "Image"}, {"type": "Button"}]}]}]})";

// The tests use the result without checking it, so a path must match the names in the scene text
// exactly; an unknown path gives null.
template <class T> T* Get(TestApp& app, std::string_view path) {
    SceneObject* o = app.Find(path);
    return o ? o->GetComponent<T>() : nullptr;
}

// The path must name an existing object, because the result of Find is dereferenced at once. An
// object with a plain transform gives null from the cast.
RectTransform* RectOf(TestApp& app, std::string_view path) {
    return dynamic_cast<RectTransform*>(app.Find(path)->GetTransform());
}

// Changes the touch list from inside a step, so the app sees the touch in that same step. A listed
// finger is updated in place and an unlisted one is added, so a finger that ended can begin again
// whether or not its old entry is still there.
void Finger(TestApp& app, int id, TouchPhase phase, Vec2 at) {
    app.App().Step([=] {
        auto& touches = Input::Mutable().touches;
        for (auto& t : touches)
            if (t.fingerId == id) {
                // Has to come before the position is overwritten: a finger going from (300, 250)
                // to (300, 200) gets a delta of (0, -50).
                t.deltaPosition = at - t.position;
                t.position = at;
                t.phase = phase;
                return;
            }
        touches.push_back(Touch{id, phase, at, {0, 0}});
    });
}

// Meant for use between Press and Release, with button 0 still down.
void Drag(TestApp& app, Vec2 to) {
    app.App().Step([to] { Input::PointerPress(0, to); }); // held already: only moves
}

} // namespace

TEST(InterfaceToggle, ClicksFlipAndTheGroupKeepsOneOn) {
    TestApp app;
    app.LoadScene("S", Controls);
    auto* a = Get<Toggle>(app, "Canvas/ToggleA");
    auto* b = Get<Toggle>(app, "Canvas/ToggleB");
    EXPECT_TRUE(a->IsOn());
    // The check marks must match the loaded isOn values before any input arrives: opaque for A,
    // invisible for B.
    EXPECT_FLOAT_EQ(Get<Graphic>(app, "Canvas/ToggleA/Check")->ControlAlpha(), 1);
    EXPECT_FLOAT_EQ(Get<Graphic>(app, "Canvas/ToggleB/Check")->ControlAlpha(), 0);

    g_calls.clear();
    // This is the middle of ToggleB: the screen centre (540, 960) plus its anchored position (200,
    // 400).
    app.Tap({740, 1360});
    app.Step();
    EXPECT_TRUE(b->IsOn());
    EXPECT_FALSE(a->IsOn());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnToggle 0", "OnToggle 1"})); // A went off, then B on
    EXPECT_FLOAT_EQ(Get<Graphic>(app, "Canvas/ToggleA/Check")->ControlAlpha(), 0);
    EXPECT_FLOAT_EQ(Get<Graphic>(app, "Canvas/ToggleB/Check")->ControlAlpha(), 1);

    // Clicking the one that is on, or switching it off from code, keeps it on.
    g_calls.clear();
    app.Tap({740, 1360});
    app.Step();
    b->SetIsOn(false);
    EXPECT_TRUE(b->IsOn());
    EXPECT_TRUE(g_calls.empty());

    // Out of the group a toggle flips freely; without notify nothing is heard.
    b->SetGroup(nullptr);
    a->SetGroup(nullptr);
    app.Tap({740, 1360});
    app.Step();
    EXPECT_FALSE(b->IsOn());
    b->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(b->IsOn());
    // The list was last cleared before the refused attempts to switch B off, so the single entry
    // comes from the tap outside the group.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnToggle 0"}));
}

TEST(InterfaceSlider, PressAndDragSetTheValueAndMoveFillAndHandle) {
    TestApp app;
    app.LoadScene("S", Controls);
    auto* slider = Get<Slider>(app, "Canvas/Slider");
    // The slider spans x 440..640 at y 960.
    g_calls.clear();
    app.Press({490, 960});
    app.Step();
    // The press lands 50 pixels into the 200 pixel track: 50 / 200 = 0.25. Pressing alone sets the
    // value, without a drag.
    EXPECT_NEAR(slider->Value(), 0.25f, 1e-4);
    // The value depends on x alone, (590 - 440) / 200 = 0.75; the 5 pixels of vertical drift must
    // not matter.
    Drag(app, {590, 965});
    app.Release({590, 965});
    app.Step();
    EXPECT_NEAR(slider->Value(), 0.75f, 1e-4);
    // The release happens where the drag ended, so it changes nothing and must not add a third
    // message.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnSlide 0.250000", "OnSlide 0.750000"}));
    // The fill shows the value through its right anchor, 0.75 of its area, while the handle's
    // centre lands at 440 + 0.75 * 200 = 590 on the screen.
    EXPECT_NEAR(RectOf(app, "Canvas/Slider/Fill Area/Fill")->AnchorMax().x, 0.75f, 1e-4);
    EXPECT_NEAR(RectOf(app, "Canvas/Slider/Handle Area/Handle")->ScreenPosition().x, 590, 1e-2);

    // Dragging past the end stops at the end.
    app.Press({600, 960});
    app.Step();
    // Unclamped this would be (900 - 440) / 200 = 2.3.
    Drag(app, {900, 960});
    EXPECT_FLOAT_EQ(slider->Value(), 1);
    app.Release({900, 960});
    app.Step();
}

TEST(InterfaceSlider, LimitsWholeNumbersAndQuietSetting) {
    TestApp app;
    app.LoadScene("S", Controls);
    auto* slider = Get<Slider>(app, "Canvas/Slider");
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    struct Case {
        float set, expected;
    };
    // Halves round to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. 20 and -4 stop at the
    // limits 0 and 10, and NAN must not get into the value: it reads 0 afterwards.
    const Case cases[] = {{3.4f, 3}, {2.5f, 2}, {3.5f, 4}, {20, 10}, {-4, 0}, {NAN, 0}};
    for (const auto& c : cases) {
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->Value(), c.expected) << c.set;
    }
    g_calls.clear();
    // Puts the value at 7 silently, so that the ordinary setter on the next line meets an equal
    // value and has nothing to report.
    slider->SetValueWithoutNotify(7);
    slider->SetValue(7); // unchanged: nothing heard
    EXPECT_TRUE(g_calls.empty());
    EXPECT_NEAR(slider->NormalizedValue(), 0.7f, 1e-5);
    // 0.34 of the track stands for 3.4 in the range 0..10, which whole numbers round to 3.
    app.Press({440 + 0.34f * 200, 960});
    app.Step();
    EXPECT_FLOAT_EQ(slider->Value(), 3);
}

TEST(InterfaceJoystick, FollowsThePressingFingerAndReturnsToZero) {
    TestApp app;
    app.LoadScene("S", Controls);
    auto* stick = Get<ScreenJoystick>(app, "Canvas/Stick");
    RectTransform* handle = RectOf(app, "Canvas/Stick/Handle");
    // The stick's centre is at (300, 300) on screen.
    app.Press({350, 300});
    app.Step();
    // 50 pixels to the right of the centre, divided by the handleRange of 100.
    EXPECT_NEAR(stick->Direction().x, 0.5f, 1e-4);
    EXPECT_NEAR(stick->Direction().y, 0, 1e-4);
    Drag(app, {600, 700}); // (300, 400) away: clamped onto the unit circle
    // The offset (300, 400) is 500 long, so its unit vector is (0.6, 0.8). The handle is drawn at
    // that direction times the range of 100, at (60, 80), and not under the finger.
    EXPECT_NEAR(stick->Horizontal(), 0.6f, 1e-4);
    EXPECT_NEAR(stick->Vertical(), 0.8f, 1e-4);
    EXPECT_NEAR(handle->AnchoredPosition().x, 60, 1e-3);
    EXPECT_NEAR(handle->AnchoredPosition().y, 80, 1e-3);
    app.Release({600, 700});
    app.Step();
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));
    EXPECT_EQ(handle->AnchoredPosition(), Vec2(0, 0));

    // Switched off while held: back to zero, and it does not come back pressed.
    app.Press({300, 350});
    app.Step();
    EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-4);
    SceneObject* stickObject = app.Find("Canvas/Stick");
    stickObject->SetActive(false);
    // Read without a step in between: deactivating must clear the direction by itself, or the last
    // steering would linger.
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));
    stickObject->SetActive(true);
    app.Release({300, 350});
    app.Step();
    EXPECT_FALSE(stick->IsHeld());
}

TEST(InterfaceJoystick, TwoFingersSteerAndPressAtOnce) {
    TestApp app;
    app.LoadScene("S", Controls);
    auto* stick = Get<ScreenJoystick>(app, "Canvas/Stick");
    int jumps = 0;
    Get<Button>(app, "Canvas/Jump")->onClick.AddListener([&jumps] { ++jumps; });
    // Jump sits at (880, 300).
    Finger(app, 1, TouchPhase::Began, {300, 250});
    Finger(app, 2, TouchPhase::Began, {880, 300});
    Finger(app, 2, TouchPhase::Ended, {880, 300});
    EXPECT_EQ(jumps, 1);
    EXPECT_NEAR(stick->Vertical(), -0.5f, 1e-4);
    Finger(app, 2, TouchPhase::Began, {320, 300}); // a second finger on the stick does not steer it
    EXPECT_NEAR(stick->Vertical(), -0.5f, 1e-4);
    Finger(app, 1, TouchPhase::Moved, {300, 200});
    // 100 pixels below the centre is exactly the handle's range, so the direction reaches its full
    // length. Finger 1 still steers although finger 2 is also down on the stick.
    EXPECT_NEAR(stick->Vertical(), -1, 1e-4);
    Finger(app, 1, TouchPhase::Ended, {300, 200});
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));
}
