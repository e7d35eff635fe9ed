#include "support/TestApp.h"

#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Transform, ReparentingKeepsTheWorldPlacementWhenAsked) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
        {"name": "P", "transform": {"position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2]}},
        {"name": "C", "transform": {"position": [1, 2, 3]}}]})");
    Transform* p = app.Find("P")->GetTransform();
    Transform* c = app.Find("C")->GetTransform();
    c->SetParent(p, true);
    ExpectNear(c->Position(), {1, 2, 3});
    ExpectNear(c->LossyScale(), {1, 1, 1});
    EXPECT_EQ(app.Find("P/C"), c->Owner());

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
    t->LookAt({5, 0, 0});
    ExpectNear(t->Forward(), {1, 0, 0});
    ExpectNear(t->Up(), {0, 1, 0});
    t->LookAt({0, 3, 3});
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
    root->GetChild(1)->SetSiblingIndex(0);
    EXPECT_EQ(root->GetChild(0)->Owner()->Name(), "z");
    EXPECT_EQ(root->GetChild(5), nullptr);

    Transform* a = root->Find("a");
    a->Rotate({0, 0, 90});
    ExpectNear(a->TransformDirection({1, 0, 0}), {0, 1, 0});
    ExpectNear(a->LocalEulerAngles(), {0, 0, 90}, 1e-3f);
}
