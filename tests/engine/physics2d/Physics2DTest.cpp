/*
 * Loads one small scene of flat colliders and checks point and ray queries against it, then checks
 * that presses reach the object under the pointer. The query test reads its results straight from
 * Physics2D, while the pointer test feeds input through TestApp and steps frames so that the
 * probes append to a shared list of events. That list outlives a test, so it is cleared before
 * each sequence it is compared with.
 */
#include "support/TestApp.h"

#include "engine/physics2d/Collider2D.h"
#include "engine/render/Camera.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {

std::vector<std::string> g_events;

class PointerProbe : public Component {
protected:
    void OnPointerDown(const PointerEvent&) override { g_events.push_back(Name() + " down"); }
    void OnPointerDrag(const PointerEvent&) override { g_events.push_back(Name() + " drag"); }
    void OnPointerUp(const PointerEvent&) override { g_events.push_back(Name() + " up"); }
};
TEST_COMPONENT(PointerProbe)

const char* TwoShapes = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
   "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"name": "Box", "layer": 8, "transform": {"position": [2, 0, 0], "rotation": [0, 0, 45], "scale": [2, 1, 1]},
   "components": [{"type": "BoxCollider2D", "size": [1, 1]}, {"type": "PointerProbe"}]},
  {"name": "Disc", "layer": 9, "transform": {"position": [-2, 0, -1]},
   "components": [{"type": "CircleCollider2D", "radius": 1}, {"type": "PointerProbe"}]},
  {"name": "Under", "layer": 9, "transform": {"position": [-2, 0, 0]},
   "components": [{"type": "CircleCollider2D", "radius": 1}]}]})";

} // namespace

TEST(Physics2D, PointQueriesHonourPlacementLayersAndOrder) {
    TestApp app;
    app.LoadScene("S", TwoShapes);
    EXPECT_EQ(Physics2D::OverlapPoint({2, 0})->Name(), "Box");
    // The box is rotated 45 degrees and stretched along its own x.
    EXPECT_NE(Physics2D::OverlapPoint({2.6f, 0.6f}), nullptr);
    // The offset (0.9, -0.1) turned back by 45 degrees is about (0.57, -0.71), beyond the half
    // height of 0.5; an unturned box would contain it.
    EXPECT_EQ(Physics2D::OverlapPoint({2.9f, -0.1f}), nullptr);
    auto all = Physics2D::OverlapPointAll({-2, 0.5f});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->Name(), "Disc"); // nearer the camera first
    EXPECT_TRUE(Physics2D::OverlapPointAll({-2, 0}, 1 << 8).empty());
    EXPECT_EQ(Physics2D::OverlapPoint({2, 0}, 1 << 8)->Name(), "Box");

    auto hit = Physics2D::Raycast({-10, 0}, {1, 0});
    ASSERT_TRUE(hit);
    // Disc and Under share their left edge at x -3, so the ray may report either; the layer they
    // have in common is checked, and the distance is 7 from x -10.
    EXPECT_EQ(hit->collider->Owner()->Layer(), 9);
    EXPECT_NEAR(hit->distance, 7, 1e-3);
    EXPECT_FALSE(Physics2D::Raycast({-10, 3}, {1, 0}));

    app.Find("Box")->SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({2, 0}), nullptr);
}

TEST(Physics2D, PressDragAndReleaseReachThePressedObject) {
    TestApp app;
    app.LoadScene("S", TwoShapes);
    g_events.clear();
    app.TapWorld({-2, 0, 0});
    app.Step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"Disc down", "Disc up"}));
    g_events.clear();
    Camera* cam = Camera::Main();
    Vec3 onBox = cam->WorldToScreenPoint({2, 0, 0});
    app.Press({onBox.x, onBox.y});
    // The first frame reports the press and the next two report drags, although the pointer stays
    // still.
    app.Step(3);
    app.Release({0, 0}); // released far away: still the pressed object hears it
    app.Step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"Box down", "Box drag", "Box drag", "Box up"}));
}
