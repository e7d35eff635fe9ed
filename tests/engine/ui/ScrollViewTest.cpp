#include "support/TestApp.h"

#include "engine/input/Input.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InterfaceDrawList.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextLabel.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using testing_support::TestApp;

namespace {

// Screen 1080 x 1920 without a scaler, so canvas units are pixels. The viewport is 400 x 400 around the
// centre (x 340..740, y 760..1160); the content is 1200 high, its top on the viewport's top, so 800 of
// it lie below the view at the start.
std::string ScrollScene(const std::string& viewFields) {
    return R"({"objects": [
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Scroll View", "rect": {"sizeDelta": [400, 400]},
     "components": [{"type": "ScrollView", "content": "Canvas/Scroll View/Viewport/Content",
                     "viewport": "Canvas/Scroll View/Viewport" )" +
           viewFields + R"(}],
     "children": [
       {"name": "Viewport", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "RectMask"}, {"type": "Image", "color": [1, 1, 1, 0.01]}],
        "children": [
          {"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                       "sizeDelta": [0, 1200]},
           "children": [
             {"name": "Top", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                      "sizeDelta": [100, 100]}, "components": [{"type": "Image"}]},
             {"name": "Bottom", "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                         "sizeDelta": [100, 100]}, "components": [{"type": "Image"}]}]}]}]},
    {"name": "Outside", "rect": {"anchoredPosition": [0, 600], "sizeDelta": [100, 100]},
     "components": [{"type": "Image"}]}]}]})";
}

struct Scroll : ::testing::Test {
    TestApp app;
    ScrollView* view = nullptr;
    RectTransform* content = nullptr;

    void Load(const std::string& viewFields = "") {
        app.LoadScene("Scroll", ScrollScene(viewFields));
        view = app.Find("Canvas/Scroll View")->GetComponent<ScrollView>();
        content =
            dynamic_cast<RectTransform*>(app.Find("Canvas/Scroll View/Viewport/Content")->GetTransform());
        app.Step();
    }
    float Y() const { return content->AnchoredPosition().y; }
    void Hold(Vec2 at, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            app.App().Step([at] { Input::PointerPress(0, at); }); // held already: moves or stays
    }
    // Presses at `from`, moves to `to` in `frames` even steps and holds there for `hold` frames.
    void DragTo(Vec2 from, Vec2 to, int frames, int hold) {
        app.Press(from);
        app.Step();
        for (int i = 1; i <= frames; ++i)
            Hold(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
        Hold(to, hold);
    }
    void Wheel(Vec2 at, float notches) {
        app.App().Step([at, notches] {
            Input::PointerMove(at);
            Input::Mutable().wheel = {0, notches};
        });
    }
};

struct DragCase {
    const char* movement;
    float dragBy;   // pixels up (+) or down (-)
    float held;     // where the content is while the finger stays
    float released; // and a second after it let go
};

TEST_F(Scroll, DraggingFollowsTheFingerAndTheEndsHoldAsTheMovementTypeSays) {
    const float rubber = 400 * (1 - 1 / (200 * 0.55f / 400 + 1)); // 200 past the top of a 400 view
    const DragCase cases[] = {
        {"Elastic", 300, 300, 300},  {"Elastic", -200, -rubber, 0},      {"Clamped", -200, 0, 0},
        {"Clamped", 1000, 800, 800}, {"Unrestricted", -200, -200, -200},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(std::string(c.movement) + " by " + std::to_string(c.dragBy));
        Load(std::string(R"(, "movementType": ")") + c.movement + "\"");
        DragTo({540, 900}, {540, 900 + c.dragBy}, 6, 30);
        EXPECT_NEAR(Y(), c.held, 0.5f);
        app.Release({540, 900 + c.dragBy});
        app.StepSeconds(1.0);
        EXPECT_NEAR(Y(), c.released, 0.5f);
        EXPECT_EQ(view->Velocity(), Vec2(0.f));
    }
}

TEST_F(Scroll, AFlingGlidesOnSlowingDownAndStopsInsideTheEnds) {
    Load();
    DragTo({540, 800}, {540, 1000}, 4, 0);
    app.Release({540, 1000});
    app.Step();
    const float released = Y();
    ASSERT_GT(view->Velocity().y, 0);
    app.Step(10);
    const float speedLater = view->Velocity().y;
    EXPECT_GT(Y(), released);
    EXPECT_LT(speedLater, 2000.f);
    app.StepSeconds(6.0);
    EXPECT_EQ(view->Velocity(), Vec2(0.f));
    EXPECT_GT(Y(), released + 50);
    EXPECT_LE(Y(), 800.5f);
    EXPECT_NEAR(view->Overshoot().y, 0, 0.5f);

    // Without inertia the content stops where the finger let go.
    Load(R"(, "inertia": false)");
    DragTo({540, 800}, {540, 1000}, 4, 0);
    app.Release({540, 1000});
    app.StepSeconds(1.0);
    EXPECT_NEAR(Y(), 200, 0.5f);
}

TEST_F(Scroll, TheWheelMovesTheViewUnderThePointerWithinItsEnds) {
    Load();
    Wheel({540, 960}, -1); // a notch down shows what lies below
    EXPECT_NEAR(Y(), 60, 0.01f);
    Wheel({540, 960}, 2);
    EXPECT_NEAR(Y(), 0, 0.01f); // not past the top
    Wheel({100, 960}, -1);      // the pointer is elsewhere
    EXPECT_NEAR(Y(), 0, 0.01f);
    for (int i = 0; i < 20; ++i)
        Wheel({540, 960}, -1);
    EXPECT_NEAR(Y(), 800, 0.01f);
    EXPECT_NEAR(view->VerticalNormalizedPosition(), 0, 1e-4f);
    view->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(Y(), 400, 0.01f);
}

// The viewport clips: what lies outside is neither in the draw list nor hit; what is inside carries the
// viewport's screen rectangle.
TEST_F(Scroll, TheViewportClipsDrawingAndHits) {
    Load();
    auto find = [](const char* name) -> const InterfaceDrawItem* {
        static std::vector<InterfaceCanvasBatch> batches;
        batches = InterfaceDrawList::Build();
        for (const auto& b : batches)
            for (const auto& item : b.items)
                if (item.graphic->Owner()->Name() == name)
                    return &item;
        return nullptr;
    };
    const RectF viewport{340, 760, 400, 400};
    const InterfaceDrawItem* top = find("Top");
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->clipped);
    EXPECT_EQ(top->clip, viewport);
    EXPECT_EQ(find("Bottom"), nullptr);
    ASSERT_NE(find("Outside"), nullptr);
    EXPECT_FALSE(find("Outside")->clipped);

    // The content's bottom square sits below the viewport (y -40..60): a press there reaches nothing.
    EXPECT_EQ(EventSystem::RaycastTop({540, 10}), nullptr);
    view->SetVerticalNormalizedPosition(0);
    app.Step();
    EXPECT_EQ(find("Top"), nullptr);
    ASSERT_NE(find("Bottom"), nullptr);
    Graphic* hit = EventSystem::RaycastTop({540, 800});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Owner()->Name(), "Bottom");
}

// A long text sized to its lines by the fitter makes the content as tall as the text.
TEST_F(Scroll, AFittedTextSetsHowFarTheViewScrolls) {
    app.LoadScene("Text", R"({"objects": [
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Scroll View", "rect": {"sizeDelta": [400, 400]},
     "components": [{"type": "ScrollView", "content": "Canvas/Scroll View/Viewport/Content",
                     "viewport": "Canvas/Scroll View/Viewport"}],
     "children": [
       {"name": "Viewport", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "RectMask"}],
        "children": [
          {"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                       "sizeDelta": [0, 0]},
           "children": [
             {"name": "Text", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                       "sizeDelta": [0, 10]},
              "components": [{"type": "TextLabel", "fontSize": 30}, {"type": "ContentSizeFitter"}]}]}]}]}]}]})");
    auto* label = app.Find("Canvas/Scroll View/Viewport/Content/Text")->GetComponent<TextLabel>();
    auto* scroll = app.Find("Canvas/Scroll View")->GetComponent<ScrollView>();
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "第" + std::to_string(i) + "行\n";
    label->SetText(text);
    app.Step();
    const float height = label->GetRectTransform()->Size().y;
    EXPECT_NEAR(height, label->PreferredHeight(), 0.5f);
    ASSERT_GT(height, 1000.f);
    scroll->SetVerticalNormalizedPosition(0);
    auto* content =
        dynamic_cast<RectTransform*>(app.Find("Canvas/Scroll View/Viewport/Content")->GetTransform());
    EXPECT_NEAR(content->AnchoredPosition().y, height - 400, 0.5f);
}

} // namespace
