// What the drawers take each frame: sprite views in drawing order as they are enabled, disabled,
// moved and destroyed; the main light from its live list; the numbered scene order
// the sorts rely on.
#include "support/TestApp.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/DrawList.h"
#include "engine/render/MeshView.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using testing_support::TestApp;

namespace {

// Each call makes a new texture, with a sprite that covers all of it.
std::shared_ptr<Sprite> ListPicture() {
    return Sprite::Create(Texture::Create(10, 10, Color::White()), {0, 0, 10, 10});
}

// The path must lead to an existing object, as the result of Find is used directly.
SpriteView* View(TestApp& app, const char* path) {
    return app.Find(path)->GetComponent<SpriteView>();
}

// Joins the names of the views' owners with single spaces; an empty list gives an empty string.
std::string Names(const std::vector<DrawItem2D>& items) {
    std::string order;
    for (const DrawItem2D& item : items)
        order += (order.empty() ? "" : " ") + item.sprite->Name();
    return order;
}

// The order as collected afresh; a drawer that remembers the last order (`last`) must find the same.
std::string DrawOrder(DrawList::Remembered& last) {
    // The remembered collection runs first and updates `last`, which the caller keeps between
    // calls. The second collection has no memory to lean on, so any stale entry shows up as a
    // difference. EXPECT is used because a fatal assertion cannot stand in a function that returns
    // a value.
    std::vector<DrawItem2D> remembered;
    DrawList::Collect2D(nullptr, remembered, last);
    const std::string fresh = Names(DrawList::Collect2D(nullptr));
    EXPECT_EQ(Names(remembered), fresh) << "from the remembered order";
    return fresh;
}

struct OrderCase {
    const char* name;
    std::function<void(TestApp&)> change;
    const char* expected; // owners' names, first drawn first
};

class DrawOrderTest : public ::testing::TestWithParam<OrderCase> {
protected:
    // The layer list is shared by the whole process and one case replaces it, so it is reset on
    // both sides of each test.
    void SetUp() override { SortingLayers::Reset(); }
    void TearDown() override { SortingLayers::Reset(); }
};

} // namespace

// Every view sits on Default at order 0 and z 0 except B (on "Block"), so scene order decides the rest.
TEST_P(DrawOrderTest, FollowsTheViewsAsTheyChange) {
    TestApp app;
    // Positions grow away from the camera at z -10. K is a child of P and follows it in scene
    // order, as a parent comes before its children.
    app.LoadScene("S", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera"}]},
      {"name": "A", "components": [{"type": "SpriteView"}]},
      {"name": "B", "components": [{"type": "SpriteView", "sortingLayerName": "Block"}]},
      {"name": "C", "components": [{"type": "SpriteView"}]},
      {"name": "P", "components": [{"type": "SpriteView"}],
       "children": [{"name": "K", "components": [{"type": "SpriteView"}]}]}]})");
    // The scene file gives the views no sprite, so each gets one here.
    for (SpriteView* v : World::Get().FindObjectsOfType<SpriteView>())
        v->sprite = ListPicture();
    app.Step();
    DrawList::Remembered last;
    // This check also fills `last`, so that the change below meets an order remembered from before
    // it.
    ASSERT_EQ(DrawOrder(last), "A C P K B");
    GetParam().change(app);
    // Nothing is stepped here, so a change must show in the very next collection. Only the cases
    // that destroy something step for themselves.
    EXPECT_EQ(DrawOrder(last), GetParam().expected);
    app.Step(); // and the frame after, drawn from the same lists
    EXPECT_EQ(DrawOrder(last), GetParam().expected);
}

// Each case starts from "A C P K B" and makes its change in a fresh scene. K at order -1 is drawn
// before even its parent P, while A on "Tray" falls behind B, as that layer comes after "Block".
// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawOrderTest,
    ::testing::Values(
        OrderCase{"DisabledView", [](TestApp& app) { View(app, "A")->SetEnabled(false); }, "C P K B"},
        // Enabled last, drawn in its scene place.
        OrderCase{"ReEnabledView",
                  [](TestApp& app) {
                      // Switching off and on moves A to the end of the list of enabled views; the
                      // sort has to bring it back to the front.
                      View(app, "A")->SetEnabled(false);
                      View(app, "A")->SetEnabled(true);
                  },
                  "A C P K B"},
        OrderCase{"InactiveParent", [](TestApp& app) { app.Find("P")->SetActive(false); }, "A C B"},
        OrderCase{"Reactivated",
                  [](TestApp& app) {
                      // P comes back before A, so the views are enabled in the opposite order to
                      // the scene.
                      SceneObject *p = app.Find("P"), *a = app.Find("A");
                      p->SetActive(false);
                      a->SetActive(false);
                      p->SetActive(true);
                      a->SetActive(true);
                  },
                  "A C P K B"},
        OrderCase{"HiddenView", [](TestApp& app) { View(app, "C")->visible = false; }, "A P K B"},
        OrderCase{"DestroyedView",
                  [](TestApp& app) {
                      // The step lets the destruction take effect before the order is read.
                      Destroy(View(app, "C"));
                      app.Step();
                  },
                  "A P K B"},
        OrderCase{"DestroyedParent",
                  [](TestApp& app) {
                      // K goes with its parent, so two names leave the order.
                      Destroy(app.Find("P"));
                      app.Step();
                  },
                  "A C B"},
        OrderCase{"MovedToALaterLayer", [](TestApp& app) { View(app, "A")->sortingLayerName = "Tray"; },
                  "C P K B A"},
        OrderCase{"MovedBackToDefault", [](TestApp& app) { View(app, "B")->sortingLayerName = "Default"; },
                  "A B C P K"},
        OrderCase{"LayerListReordered",
                  [](TestApp& app) {
                      app.Step(); // the views have resolved their layers against the old list
                      // The views keep their layer names and only the list changes. A layer
                      // position kept from the step above would still put B last.
                      SortingLayers::Set({"Block", "Default", "Tray"});
                  },
                  "B A C P K"},
        OrderCase{"LowerSortingOrder", [](TestApp& app) { View(app, "K")->sortingOrder = -1; }, "K A C P B"},
        OrderCase{"FartherFromTheCamera",
                  [](TestApp& app) {
                      // C is now 11 units from the camera and the others 10; the farther view is
                      // drawn first, so that nearer ones cover it.
                      app.Find("C")->GetTransform()->SetPosition({0, 0, 1});
                  },
                  "C A P K B"},
        OrderCase{
            "Reparented",
            [](TestApp& app) { app.Find("A")->GetTransform()->SetParent(app.Find("P/K")->GetTransform()); },
            "C P K A B"},
        OrderCase{"SiblingMoved", [](TestApp& app) { app.Find("P")->GetTransform()->SetAsFirstSibling(); },
                  "P K A C B"},
        OrderCase{"NewObject",
                  [](TestApp& app) {
                      // N is created at the root, after everything else, and then placed under A.
                      // It must be drawn right after A, not where it was created.
                      SceneObject* o = SceneObject::Create("N");
                      o->AddComponent<SpriteView>()->sprite = ListPicture();
                      o->GetTransform()->SetParent(app.Find("A")->GetTransform());
                  },
                  "A N C P K B"}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// Both views have the same owner, so scene order cannot separate them and their position among its
// components decides.
TEST(DrawList, TwoViewsOnOneObjectKeepTheirComponentOrder) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "Pair", "components": [{"type": "SpriteView"},
        {"type": "SpriteView", "color": "#FF0000"}]}]})");
    auto views = app.Find("Pair")->GetComponents<SpriteView>();
    ASSERT_EQ(views.size(), 2u);
    for (SpriteView* v : views)
        v->sprite = ListPicture();
    views[0]->SetEnabled(false);
    views[0]->SetEnabled(true); // now listed after the second
    auto items = DrawList::Collect2D(nullptr);
    ASSERT_EQ(items.size(), 2u);
    // Pointers are compared because both views would give the same name.
    EXPECT_EQ(items[0].sprite, views[0]);
    EXPECT_EQ(items[1].sprite, views[1]);
}

// Switching Sun off and on would put it behind Moon if lights counted in the order they were
// enabled.
TEST(DrawList, TheMainLightIsTheFirstEnabledOneInSceneOrder) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
      {"name": "Sun", "components": [{"type": "DirectionalLight", "intensity": 1}]},
      {"name": "Moon", "components": [{"type": "DirectionalLight", "intensity": 0.2}]},
      {"name": "Cube", "components": [{"type": "MeshView"}]},
      {"name": "Ball", "components": [{"type": "MeshView", "primitive": "Sphere"}]}]})");
    auto* sun = app.Find("Sun")->GetComponent<DirectionalLight>();
    auto* moon = app.Find("Moon")->GetComponent<DirectionalLight>();
    EXPECT_EQ(DirectionalLight::Main(), sun);
    sun->SetEnabled(false);
    EXPECT_EQ(DirectionalLight::Main(), moon);
    sun->SetEnabled(true); // enabled after the moon, still first in the scene
    EXPECT_EQ(DirectionalLight::Main(), sun);
    // Once the step has passed, Main must no longer return the destroyed light.
    Destroy(app.Find("Sun"));
    app.Step();
    EXPECT_EQ(DirectionalLight::Main(), moon);
}

// The numbers the sorts use must say what a walk over the scene says, whatever changed the hierarchy.
TEST(DrawList, NumberedSceneOrderFollowsTheHierarchy) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
      {"name": "R1", "children": [{"name": "A"}, {"name": "B", "children": [{"name": "B1"}]}]},
      {"name": "R2", "active": false, "children": [{"name": "C"}]},
      {"name": "R3"}]})");
    // Comparing neighbours is enough: if each number is smaller than the next, the whole walk is
    // strictly increasing. Equal numbers fail as well, and the message names the first pair out of
    // order.
    auto numberedLikeAWalk = [] {
        const World& world = World::Get();
        auto all = world.AllObjects(true);
        for (std::size_t i = 1; i < all.size(); ++i)
            if (!(world.SceneOrdinal(all[i - 1]) < world.SceneOrdinal(all[i])))
                return testing::AssertionFailure()
                       << all[i - 1]->Path() << " is not before " << all[i]->Path();
        return testing::AssertionSuccess();
    };
    // Asking once before any change means that numbers have already been given out, so a later
    // change that fails to renew them is caught.
    EXPECT_TRUE(numberedLikeAWalk());
    // B takes its child B1 along, so a whole subtree needs new numbers.
    app.Find("R1/B")->GetTransform()->SetParent(app.Find("R3")->GetTransform());
    EXPECT_TRUE(numberedLikeAWalk());
    // One object goes into the middle of the scene and one to the root, with a single check after
    // both.
    SceneObject::Create("Late", World::Get().Find("R1/A"));
    SceneObject::Create("LateRoot");
    EXPECT_TRUE(numberedLikeAWalk());
    // This removes R1 with A and Late. B and B1 survive, having moved to R3.
    Destroy(app.Find("R1"));
    app.Step();
    EXPECT_TRUE(numberedLikeAWalk());
    app.Find("R3")->DontDestroyOnLoad();
    EXPECT_TRUE(numberedLikeAWalk());
    // The root created last moves to the front, so creation order and scene order now disagree.
    app.Find("LateRoot")->GetTransform()->SetAsFirstSibling();
    EXPECT_TRUE(numberedLikeAWalk());
    // R3 has B and B1 below it by now, so three objects move together, under a root marked to
    // outlive scene loads.
    app.Find("R3")->GetTransform()->SetSiblingIndex(0);
    EXPECT_TRUE(numberedLikeAWalk());
}
