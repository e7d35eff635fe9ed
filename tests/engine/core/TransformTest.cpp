/*
 * Checks how Transform converts between local and world space when parents are moved, turned or
 * scaled. Each test loads a small scene from JSON into its own TestApp, finds objects by path, and
 * compares against values worked out by hand. The turns can be followed with one fact: 90 degrees
 * about y sends +x to -z and +z to +x.
 */
#include "support/ExpectNear.h"
#include "support/TestApp.h"

#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::ExpectNear;
using testing_support::TestApp;

TEST(Transform, ReparentingKeepsTheWorldPlacementWhenAsked) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
        {"name": "P", "transform": {"position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2]}},
        {"name": "C", "transform": {"position": [1, 2, 3]}}]})");
    Transform* p = app.Find("P")->GetTransform();
    Transform* c = app.Find("C")->GetTransform();
    // With true the world placement stays and the local values are recomputed, so C does not move
    // although P is shifted, turned and doubled in size.
    c->SetParent(p, true);
    ExpectNear(c->Position(), {1, 2, 3});
    ExpectNear(c->LossyScale(), {1, 1, 1});
    EXPECT_EQ(app.Find("P/C"), c->Owner());

    // Detaching with true first brings the local position back to (1,2,3). Without this step the
    // next call would keep the values computed for the earlier attachment.
    c->SetParent(nullptr, true);
    c->SetParent(p, false); // keeps local values: now (1,2,3) in P's space
    ExpectNear(c->LocalPosition(), {1, 2, 3});
    ExpectNear(c->Position(), p->TransformPoint({1, 2, 3}));
    // y=90 turns local +x into world -z; scale 2 doubles it.
    ExpectNear(p->TransformPoint({1, 0, 0}), {10, 0, -2});
}

TEST(Transform, LookAtPointsForwardAtTheTarget) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "E", "transform": {"position": [0, 0, 0]}}]})");
    Transform* t = app.Find("E")->GetTransform();
    // Forward is the local +z axis. The target is level with the object, so up stays +y.
    t->LookAt({5, 0, 0});
    ExpectNear(t->Forward(), {1, 0, 0});
    ExpectNear(t->Up(), {0, 1, 0});
    t->LookAt({0, 3, 3});
    // The object is at the origin, so the direction is the target itself, (0,3,3), cut to length
    // 1.
    ExpectNear(t->Forward(), glm::normalize(Vec3(0, 1, 1)));
}

TEST(Transform, ChildPathsSiblingsAndRotate) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "Root", "children": [
        {"name": "a", "children": [{"name": "b", "children": [{"name": "c", "active": false}]}]},
        {"name": "z"}]}]})");
    Transform* root = app.Find("Root")->GetTransform();
    ASSERT_NE(root->Find("a/b/c"), nullptr); // inactive children are found by path
    EXPECT_EQ(root->Find("a/x"), nullptr);
    EXPECT_EQ(root->GetChild(1)->Owner()->Name(), "z");
    // Moving z to the front pushes a back to index 1.
    root->GetChild(1)->SetSiblingIndex(0);
    EXPECT_EQ(root->GetChild(0)->Owner()->Name(), "z");
    // An index past the last child gives null.
    EXPECT_EQ(root->GetChild(5), nullptr);

    Transform* a = root->Find("a");
    a->Rotate({0, 0, 90});
    ExpectNear(a->TransformDirection({1, 0, 0}), {0, 1, 0});
    // Angles are compared in degrees after a conversion back from the rotation, hence the wider
    // tolerance.
    ExpectNear(a->LocalEulerAngles(), {0, 0, 90}, 1e-3f);
}

TEST(Transform, RotateInWorldSpaceTurnsAboutTheWorldAxes) {
    // Under a parent turned 90° about y, a quarter turn about z is another rotation in each space.
    struct Case {
        Space space;
        Vec3 up, right;
    };
    // Under the parent, C starts with up = +y and right = -z in the world. About the world's z, up
    // goes to -x and right stays, as it lies on the axis. About its own z, up becomes local -x,
    // which the parent turns into +z, and right becomes local +y, which the parent leaves alone.
    for (const Case& c :
         {Case{Space::World, {-1, 0, 0}, {0, 0, -1}}, Case{Space::Self, {0, 0, 1}, {0, 1, 0}}}) {
        TestApp app;
        app.LoadScene("S", R"({"objects": [{"name": "P", "transform": {"rotation": [0, 90, 0]},
            "children": [{"name": "C"}]}]})");
        Transform* child = app.Find("P/C")->GetTransform();
        child->Rotate({0, 0, 90}, c.space);
        ExpectNear(child->Up(), c.up);
        ExpectNear(child->Right(), c.right);
    }
}

TEST(Transform, InverseTransformUndoesPlacementRotationAndScale) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [{"name": "P",
        "transform": {"position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
        "children": [{"name": "C", "transform": {"position": [0, 1, 0], "rotation": [90, 0, 0]}}]}]})");
    Transform* p = app.Find("P")->GetTransform();
    Transform* c = app.Find("P/C")->GetTransform();
    // The steps run backwards: subtracting the position leaves (0,0,-2), undoing the turn gives
    // (2,0,0), and halving gives (1,0,0).
    ExpectNear(p->InverseTransformPoint({10, 0, -2}), {1, 0, 0});
    ExpectNear(p->InverseTransformDirection({0, 0, -1}), {1, 0, 0}); // rotation only
    // C sits at world (10, 2, 0); its local +y points along the world's +x after both turns.
    ExpectNear(c->Position(), {10, 2, 0});
    // C's own turn sends +y to +z and the parent's sends that on to +x. The parent's scale makes
    // one local unit two world units, hence the 10 + 2.
    ExpectNear(c->InverseTransformPoint({10 + 2, 2, 0}), {0, 1, 0});
    // A round trip must return the starting point, for the origin as well as for mixed signs and
    // fractions.
    for (Vec3 local : {Vec3(0, 0, 0), Vec3(1, -2, 3), Vec3(-4, 5, 0.5f)})
        ExpectNear(c->InverseTransformPoint(c->TransformPoint(local)), local);
}

TEST(Transform, ParentsWithUnevenScaleStretchTheirChildren) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
        {"name": "P", "transform": {"position": [1, 0, 0], "scale": [2, 3, 1]},
         "children": [{"name": "C", "transform": {"position": [1, 1, 0], "scale": [1, 2, 1]}}]},
        {"name": "Free", "transform": {"position": [5, 6, 0]}}]})");
    Transform* p = app.Find("P")->GetTransform();
    Transform* c = app.Find("P/C")->GetTransform();
    // The parent's scale also stretches the child's offset: 1 + 2 * 1 = 3 and 0 + 3 * 1 = 3.
    ExpectNear(c->Position(), {3, 3, 0});
    // Scales multiply axis by axis: 2 * 1, 3 * 2 and 1 * 1.
    ExpectNear(c->LossyScale(), {2, 6, 1});
    // A vector takes the scale but not the position.
    ExpectNear(c->TransformVector({1, 1, 0}), {2, 6, 0});
    ExpectNear(c->TransformDirection({1, 1, 0}), {1, 1, 0}); // directions ignore scale
    // The offset from C is (2,6,0), and dividing it by the total scale (2,6,1) gives (1,1,0).
    ExpectNear(c->InverseTransformPoint({5, 9, 0}), {1, 1, 0});
    // Reparenting under the stretched parent keeps the world placement and scale.
    Transform* free = app.Find("Free")->GetTransform();
    // The local values must cancel the parent: (5 - 1) / 2 = 2 and 6 / 3 = 2 for the position, 1/2
    // and 1/3 for the scale.
    free->SetParent(p, true);
    ExpectNear(free->Position(), {5, 6, 0});
    ExpectNear(free->LocalPosition(), {2, 2, 0});
    ExpectNear(free->LossyScale(), {1, 1, 1});
    ExpectNear(free->LocalScale(), {0.5f, 1.f / 3, 1});
}
