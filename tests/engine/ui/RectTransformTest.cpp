/*
 * Checks the rectangles that interface elements get from their anchors, pivot, offset and size,
 * and where canvases put them on the screen. Scenes are loaded from JSON, changed through setters,
 * and compared with numbers worked out by hand, with y growing upwards from the lower left. Many
 * checks read the result straight after a setter, while changes to the screen size or to which
 * canvases are enabled are followed by a frame step first. The scaler's formula is tested on its
 * own and then through a canvas, and the last test goes through a camera.
 */
#include "support/TestApp.h"

#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {

// Gives null both when nothing is found at the path and when the object there has a plain
// Transform instead of a RectTransform.
RectTransform* RectAt(TestApp& app, std::string_view path) {
    SceneObject* o = app.Find(path);
    return o ? dynamic_cast<RectTransform*>(o->GetTransform()) : nullptr;
}

void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

// `x` and `y` are the lower left corner, not the centre.
void ExpectRect(const RectF& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3);
    EXPECT_NEAR(r.y, y, 1e-3);
    EXPECT_NEAR(r.width, w, 1e-3);
    EXPECT_NEAR(r.height, h, 1e-3);
}

// A parent rectangle 1000 x 800 with its pivot at the lower left, at the world origin: world
// coordinates of children are coordinates within the parent.
struct LayoutCase {
    const char* name;
    // An anchor is a fraction of the parent's size; sizeDelta is added to the span between the
    // anchors, so it is the whole size when they coincide and a margin when they are apart.
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vec2 worldMin, worldMax;
};

// Worked example, "horizontal band": the width is 1000 - 100 = 900 and the height 0 + 80. The
// pivot lands at (500, 400) + (0, 100) = (500, 500), and as it is the middle of the lower edge,
// the rectangle runs from (50, 500) to (950, 580).
const LayoutCase LayoutCases[] = {
    {"centred point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {450, 375}, {550, 425}},
    {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {1000, 800}},
    {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20}, {990, 780}},
    {"lower left corner", {0, 0}, {0, 0}, {0, 0}, {30, 40}, {100, 100}, {30, 40}, {130, 140}},
    {"upper right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 60}, {940, 730}, {990, 790}},
    {"horizontal band", {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 100}, {-100, 80}, {50, 500}, {950, 580}},
};

} // namespace

TEST(RectTransformLayout, AnchorsPivotAndSizeGiveTheRectangle) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "Parent", "rect": {"pivot": [0, 0], "sizeDelta": [1000, 800]},
        "children": [{"name": "Child", "rect": {}}]}]})");
    RectTransform* child = RectAt(app, "Parent/Child");
    ASSERT_NE(child, nullptr);
    // One child serves all cases, so each pass sets all five layout values and nothing carries
    // over from the case before.
    for (const auto& c : LayoutCases) {
        child->SetAnchors(c.anchorMin, c.anchorMax);
        child->SetPivot(c.pivot);
        child->SetSizeDelta(c.sizeDelta);
        child->SetAnchoredPosition(c.anchoredPosition);
        auto corners = child->GetWorldCorners();
        // Corner 0 is the lower left and corner 2 the upper right, diagonally opposite.
        ExpectNear(Vec2(corners[0]), c.worldMin, c.name);
        ExpectNear(Vec2(corners[2]), c.worldMax, c.name);
        // The Transform sits at the pivot, so world positions work for interface elements too.
        Vec2 pivotWorld = c.worldMin + (c.worldMax - c.worldMin) * c.pivot;
        // For "upper right corner" this is (940, 730) + (50, 60) * (1, 1) = (990, 790).
        ExpectNear(Vec2(child->Position()), pivotWorld, c.name);
    }
}

TEST(RectTransformLayout, NestedRectanglesFollowTheirParents) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}],
      "children": [{"name": "Panel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-100, -200]},
        "children": [{"name": "Icon", "rect": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                               "anchoredPosition": [-10, -20], "sizeDelta": [100, 50]}}]}]}]})");
    // The overlay canvas covers the 1080 x 1920 screen; its world units are pixels.
    ExpectRect(RectAt(app, "Canvas")->ScreenRect(), 0, 0, 1080, 1920);
    // Full stretch less (100, 200) gives 980 x 1720, and the centred pivot splits the margin
    // evenly: 50 at each side, 100 above and below.
    ExpectRect(RectAt(app, "Canvas/Panel")->ScreenRect(), 50, 100, 980, 1720);
    RectTransform* icon = RectAt(app, "Canvas/Panel/Icon");
    // The panel's upper right corner is (1030, 1820). The offset puts the icon's own upper right
    // at (1020, 1800), so its lower left is (920, 1750).
    ExpectRect(icon->ScreenRect(), 920, 1750, 100, 50);

    // Shrinking the panel carries the icon along at its corner.
    RectAt(app, "Canvas/Panel")->SetSizeDelta({-300, -400});
    // The panel is now 780 x 1520 at (150, 200), so its corner, and the icon with it, moves by
    // (-100, -100).
    ExpectRect(icon->ScreenRect(), 820, 1650, 100, 50);

    // A new pivot moves the rectangle around the same anchored point.
    icon->SetPivot({0, 0});
    // The anchored point stays at (920, 1700); it was the icon's upper right corner and is now its
    // lower left.
    ExpectRect(icon->ScreenRect(), 920, 1700, 100, 50);
}

TEST(RectTransformLayout, ACanvasInsideAnEnabledOneIsLaidOutAsAnyElementAndCoversTheScreenWithoutIt) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "Outer", "rect": {}, "components": [{"type": "Canvas"}],
      "children": [{"name": "Panel", "rect": {"sizeDelta": [600, 400]},
        "children": [{"name": "Inner", "rect": {"anchoredPosition": [100, 50], "sizeDelta": [100, 50]}, "components": [{"type": "Canvas"}],
          "children": [{"name": "Deeper", "rect": {"sizeDelta": [20, 10]}, "components": [{"type": "Canvas"}]}]}]}]}]})");
    Canvas* outer = app.Find("Outer")->GetComponent<Canvas>();
    Canvas* inner = app.Find("Outer/Panel/Inner")->GetComponent<Canvas>();
    RectTransform* innerRect = RectAt(app, "Outer/Panel/Inner");
    RectTransform* deeperRect = RectAt(app, "Outer/Panel/Inner/Deeper");
    struct Case {
        bool outerOn, innerOn;
        RectF inner, deeper; // on screen, after a frame's layout
    };
    // Each case starts from the state the one before left. Panel is centred at (540, 960), so
    // Inner's offset puts its centre at (640, 1010) and its corner at (590, 985). After covering
    // the screen as root, Inner must return to exactly that, so its own offset and size have to
    // survive being the root.
    const Case cases[] = {
        {true, true, {590, 985, 100, 50}, {630, 1005, 20, 10}},
        {false, true, {0, 0, 1080, 1920}, {530, 955, 20, 10}}, // the inner one is the root now
        {false, false, {590, 985, 100, 50}, {0, 0, 1080, 1920}},
        {true, false, {590, 985, 100, 50}, {630, 1005, 20, 10}},
        {true, true, {590, 985, 100, 50}, {630, 1005, 20, 10}},
    };
    for (const Case& c : cases) {
        outer->SetEnabled(c.outerOn);
        inner->SetEnabled(c.innerOn);
        app.Step();
        // The size is the one the scene already has, so the expected numbers hold for this second
        // layout too.
        RectAt(app, "Outer/Panel")->SetSizeDelta({600, 400}); // and laid out again from the panel down
        SCOPED_TRACE(testing::Message() << "outer " << c.outerOn << ", inner " << c.innerOn);
        ExpectRect(innerRect->ScreenRect(), c.inner.x, c.inner.y, c.inner.width, c.inner.height);
        ExpectRect(deeperRect->ScreenRect(), c.deeper.x, c.deeper.y, c.deeper.width, c.deeper.height);
    }
}

TEST(RectTransformLayout, MovingTheTransformIsReadBackIntoTheLayout) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "Parent", "rect": {"pivot": [0, 0], "sizeDelta": [1000, 800]},
        "children": [{"name": "Coin", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0]}},
                     {"name": "Other", "rect": {"pivot": [0, 0], "anchoredPosition": [100, 100]}}]}]})");
    RectTransform* coin = RectAt(app, "Parent/Coin");
    // Coin's anchors and pivot are all at the lower left of a parent whose corner is the world
    // origin, so its anchored position equals its world x and y. The z goes to the local position.
    coin->SetPosition({200, 300, 5});
    ExpectNear(coin->AnchoredPosition(), {200, 300}, "after SetPosition");
    EXPECT_FLOAT_EQ(coin->LocalPosition().z, 5);

    // A later layout pass keeps the element where it was put.
    RectAt(app, "Parent")->SetSizeDelta({500, 500});
    // The parent shrinks about its lower left pivot, so Coin's anchor does not move. Layout is run
    // both by this call and by the frame after it.
    Canvas::ForceUpdateCanvases();
    app.Step();
    ExpectNear(Vec2(coin->Position()), {200, 300}, "after relayout");
    ExpectNear(Vec2(coin->TransformPoint({10, 0, 0})), {210, 300}, "TransformPoint");

    // Re-parented keeping its world place: the anchored position is taken against the new parent.
    RectTransform* other = RectAt(app, "Parent/Other");
    coin->SetParent(other, true);
    ExpectNear(Vec2(coin->Position()), {200, 300}, "after SetParent");
    SceneObject* otherObject = other->Owner();
    other->SetAnchoredPosition({0, 0});
    EXPECT_EQ(coin->Owner()->Parent(), otherObject);
    // Other's offset goes from (100, 100) to (0, 0), and Coin shifts by the same (-100, -100).
    ExpectNear(Vec2(coin->Position()), {0 + 200 - 100, 300 - 100}, "follows its new parent");
}

TEST(CanvasScalerFactor, MatchesWidthHeightOrBetween) {
    struct Case {
        Vec2 screen, reference;
        float match, expected;
    };
    // Match 0 takes the width ratio and 1 the height ratio. Halfway, 1.7778 and 0.5625 give 1,
    // their geometric mean; a plain average would give 1.17.
    const Case cases[] = {
        {{1080, 1920}, {1080, 1920}, 0.3f, 1},    {{2160, 3840}, {1080, 1920}, 0, 2},
        {{1920, 1080}, {1080, 1920}, 0, 1.7778f}, {{1920, 1080}, {1080, 1920}, 1, 0.5625f},
        {{1920, 1080}, {1080, 1920}, 0.5f, 1},    {{720, 1280}, {1080, 1920}, 1, 0.6667f},
        {{1080, 1920}, {0, 0}, 0.5f, 1}, // a degenerate reference keeps the layout usable
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CanvasScaler::ComputeScaleFactor(c.screen, c.reference, c.match), c.expected, 1e-3)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST(CanvasScalerFactor, CanvasUnitsScaleToTheScreen) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "Canvas", "rect": {},
      "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [540, 960]}],
      "children": [{"name": "Box", "rect": {"sizeDelta": [100, 100]}}]}]})");
    RectTransform* canvas = RectAt(app, "Canvas");
    // Both ratios are 2 (1080 / 540 and 1920 / 960), so the match setting has no influence. The
    // box's 100 units become 200 pixels around the centre (540, 960).
    ExpectNear(canvas->Size(), {540, 960}, "canvas size in units");
    ExpectRect(RectAt(app, "Canvas/Box")->ScreenRect(), 440, 860, 200, 200);

    // A new screen size is picked up by the next frame's layout.
    Screen::SetSize(2160, 3840);
    app.Step();
    ExpectNear(canvas->Size(), {540, 960}, "same units on a bigger screen");
    // The factor is now 4: 400 pixels around (1080, 1920).
    ExpectRect(RectAt(app, "Canvas/Box")->ScreenRect(), 880, 1720, 400, 400);
}

TEST(CanvasPlacement, CameraAndWorldCanvasesMapThroughTheirCamera) {
    TestApp app;
    // 1080 x 1920 screen, orthographic size 9.6: 100 pixels per world unit.
    app.LoadScene("S", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera", "orthographicSize": 9.6}]},
      {"name": "CamCanvas", "rect": {}, "components": [{"type": "Canvas", "renderMode": "ScreenSpaceCamera",
        "worldCamera": "Main Camera", "planeDistance": 10}],
       "children": [{"name": "Box", "rect": {"sizeDelta": [200, 100]}}]},
      {"name": "WorldCanvas", "rect": {"sizeDelta": [100, 100], "scale": [0.01, 0.01, 0.01]},
       "components": [{"type": "Canvas", "renderMode": "WorldSpace"}]}]})");
    app.Step();
    RectTransform* box = RectAt(app, "CamCanvas/Box");
    ExpectRect(box->ScreenRect(), 440, 910, 200, 100);
    // The box's centre is at pixel (540, 960), so this point lies 50 to its right. The result may
    // be empty and is tested before it is dereferenced.
    auto local = box->ScreenPointToLocalPoint({590, 960});
    ASSERT_TRUE(local);
    ExpectNear(*local, {50, 0}, "screen to local through the camera");

    RectTransform* world = RectAt(app, "WorldCanvas");
    world->SetPosition({2, 0, 0});
    // Two units right of the centre is 540 + 200 = 740 pixels. The canvas is 100 * 0.01 = 1 unit
    // wide, thus 100 pixels, from 690 to 790.
    ExpectRect(world->ScreenRect(), 690, 910, 100, 100);
    EXPECT_TRUE(world->ContainsScreenPoint({740, 960}));
    // The screen centre, where a canvas at the world origin would be, is now outside: the hit test
    // follows the move without a frame step.
    EXPECT_FALSE(world->ContainsScreenPoint({540, 960}));
}
