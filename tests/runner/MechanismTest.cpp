// The runner's moving mechanisms and path movers, headless: each kind's motion over time, carrying the
// player while it stands on a platform, the time-freeze item's slowing, and the generated path shapes.
#include "support/TestApp.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics3d/Body.h"
#include "engine/render/MeshView.h"
#include "runner/items/Pop.h"
#include "runner/mechanisms/Mechanisms.h"
#include "runner/mechanisms/PathMovementSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;
using namespace runner;
using testing_support::TestApp;

namespace {

// A floor tagged "Ground", a player (a capsule tagged "Player" with the runner controller) standing
// away from everything, and the given objects.
std::string MechanismArena(const std::string& objects) {
    // The floor's top lies at height 0. The player waits at x and z of 30, clear of the objects
    // under test. The separating comma is added for a non-empty `objects`, so callers pass their
    // text without a leading one.
    return R"({"objects": [
  {"name": "Floor", "tag": "Ground", "transform": {"position": [0, -0.5, 0], "scale": [80, 1, 80]},
   "components": [{"type": "BoxCollider"}]},
  {"name": "Player", "tag": "Player", "transform": {"position": [30, 0.55, 30]},
   "components": [{"type": "Body", "freezeRotation": {"x": true, "y": true, "z": true}},
                  {"type": "CapsuleCollider", "center": [0, 0.15, 0], "radius": 0.3, "height": 1.3},
                  {"type": "MonkeyMove", "keyboardControls": false}],
   "children": [{"template": "Runner/Outfits/Outfit0", "name": "Runner"}]})" +
           (objects.empty() ? "" : ",\n" + objects) + "\n]}";
}

// Each test gets its own app and loads its own objects. T follows the found object without a null
// check, so it suits names that are known to be active in the scene.
struct MechanismTest : ::testing::Test {
    TestApp app;
    void Load(const std::string& objects) { app.LoadScene("Mechanisms", MechanismArena(objects)); }
    Transform* T(const char* name) { return app.Find(name)->GetTransform(); }
    SceneObject* Player() { return app.Find("Player"); }
    // Puts the player just above an object's top, to land on it at the next steps.
    void DropPlayerOn(const char* name, float above = 0.6f) {
        // The capsule reaches 0.5 below the player's origin (0.15 - 1.3 / 2), so adding 0.55
        // leaves its underside 0.05 over the requested height. With `above` at 0.6 it starts 0.45
        // over the top of a platform 0.4 thick. The move goes through the Body, so physics works
        // from the new place.
        Vec3 p = T(name)->Position();
        Player()->GetComponent<Body>()->SetPosition({p.x, p.y + above + 0.55f, p.z});
    }
};

TEST_F(MechanismTest, SmallMechanismsMoveAsTheirRulesSay) {
    Load(R"(
  {"name": "Wave", "transform": {"position": [0, 2, 0]},
   "components": [{"type": "JiGuan_FuDong", "amplitude": 1.5, "speed": 2, "moveObjs_tra": ["Stone"]}]},
  {"name": "Stone", "transform": {"position": [3, 0, 4]}},
  {"name": "Far", "transform": {"position": [10, 1, 0]}},
  {"name": "Shuttle", "transform": {"position": [0, 1, 0]},
   "components": [{"type": "JiGuan_PingYi", "pos2": "Far"}]},
  {"name": "Spinner", "components": [{"type": "JiGuan_XuanZhuan", "dir": [0, 2, 0]}]},
  {"name": "Swing", "components": [{"type": "Oscillator", "rotationAxis": [0, 0, 1], "angleRange": 30,
                                    "frequency": 0.5}]})");
    app.StepSeconds(1);
    // The stone 5 units out sits at 2 + 1.5 sin(5 + elapsed × 2).
    float wave = 2 + 1.5f * std::sin(5.f + 2.f * 1.f);
    // The phase comes from the distance in the ground plane, 5 for offsets of 3 and 4. The stone
    // rises or falls by at most 3 units per second (1.5 × 2), or 0.05 a frame, so 0.06 allows for
    // one frame of difference.
    EXPECT_NEAR(T("Stone")->Position().y, wave, 0.06f);
    EXPECT_FLOAT_EQ(T("Stone")->Position().x, 3);
    // 5 units per second, arriving and turning back at the marker.
    EXPECT_NEAR(T("Shuttle")->Position().x, 5, 0.1f);
    app.StepSeconds(1.5);
    // In 2.5 seconds the shuttle covers 12.5 units: 10 out to the marker and 2.5 back, which puts
    // it at 7.5 with its direction flag turned round.
    EXPECT_FALSE(app.Find("Shuttle")->GetComponent<JiGuan_PingYi>()->toPos2);
    EXPECT_NEAR(T("Shuttle")->Position().x, 7.5, 0.2f);
    // 2 degrees per frame: 120 degrees a second at 60 frames.
    float heading = T("Spinner")->EulerAngles().y;
    // 2.5 seconds at 120 degrees each make 300. Both sides are reduced to one turn, because the
    // same heading can be given with whole turns added.
    EXPECT_NEAR(std::fmod(heading, 360.f), std::fmod(2.5f * 120.f, 360.f), 0.5f);
    // 30 × sin(2π × 0.5 × t) at t = 2.5: 30 degrees about z.
    EXPECT_NEAR(T("Swing")->EulerAngles().z, 30, 0.5f);
}

TEST_F(MechanismTest, MobileMechanismKindsMoveOverTime) {
    Load(R"(
  {"name": "OneWay", "transform": {"position": [-10, 2, 0]}, "components": [{"type": "MobileMechanism",
    "mobileMechanismType": "OneWay", "moveDirection": [-1, 0, 0], "moveSpeed": 2, "MoveDistance": 4}]},
  {"name": "Lift", "transform": {"position": [-10, 2, 10]}, "components": [{"type": "MobileMechanism",
    "mobileMechanismType": "MoveUpAndDown", "moveDirection": [0, 1, 0], "moveSpeed": 1, "MoveDistance": 3}]},
  {"name": "Slide", "transform": {"position": [10, 2, 0]}, "components": [{"type": "MobileMechanism",
    "mobileMechanismType": "DoubleWay", "moveDirection": [0, 0, -1], "moveSpeed": 2, "MoveDistance": 4}]},
  {"name": "Flap", "components": [{"type": "MobileMechanism", "mobileMechanismType": "RotateUpDown",
    "moveDirection": [0, 0, 0], "rotateSpeed": 10}]},
  {"name": "Scroll", "components": [{"type": "MobileMechanism", "mobileMechanismType": "ScrollMode",
    "moveSpeed": 0.5, "isScrolling": true}]},
  {"name": "Still", "transform": {"position": [5, 5, 5]}, "components": [{"type": "MobileMechanism",
    "mobileMechanismType": "PointMechanism", "moveSpeed": 3, "moveDirection": [1, 0, 0]}]})");
    app.StepSeconds(1);
    // After one second each platform is one `moveSpeed` from its start and still on the way out:
    // -10 - 2, 2 + 1 and 0 - 2.
    EXPECT_NEAR(T("OneWay")->Position().x, -12, 0.05f);
    EXPECT_NEAR(T("Lift")->Position().y, 3, 0.05f);
    EXPECT_NEAR(T("Slide")->Position().z, -2, 0.05f);
    auto* flap = app.Find("Flap")->GetComponent<MobileMechanism>();
    EXPECT_NEAR(flap->currentAngle, -10, 0.2f); // x of 0 turns backwards
    // In this mode `moveSpeed` is degrees per frame: 0.5 × 60 gives 30 degrees in a second.
    EXPECT_NEAR(T("Scroll")->EulerAngles().y, 30, 0.5f);
    // This kind ignores the speed and direction it is given, so the position has to match exactly.
    EXPECT_EQ(T("Still")->Position(), Vec3(5, 5, 5));
    // Within 0.1 of the far end each turns back towards the start.
    app.StepSeconds(2);
    // OneWay covers 6 units in 3 seconds. It turns 3.9 units out, at -13.9, and comes back 2.1,
    // which gives -11.8. Slide does the same from 0, to -3.9 and back to -1.8. The slower Lift
    // turns at 4.9 and has come down 0.1 to 4.8.
    EXPECT_NEAR(T("OneWay")->Position().x, -11.8f, 0.1f);
    // Turning back flips the sign of the stored direction itself, so the field no longer holds the
    // value from the scene.
    EXPECT_FLOAT_EQ(app.Find("OneWay")->GetComponent<MobileMechanism>()->moveDirection.x, 1);
    EXPECT_NEAR(T("Lift")->Position().y, 4.8f, 0.1f);
    EXPECT_NEAR(T("Slide")->Position().z, -1.8f, 0.1f);
    EXPECT_FLOAT_EQ(app.Find("Slide")->GetComponent<MobileMechanism>()->moveDirection.z, 1);
}

TEST_F(MechanismTest, PlatformsCarryThePlayerAndGiveItBack) {
    Load(R"(
  {"name": "Platform", "transform": {"position": [0, 1, 0], "scale": [4, 0.4, 4]},
   "components": [{"type": "BoxCollider"}, {"type": "MobileMechanism", "mobileMechanismType": "OneWay",
     "moveDirection": [-1, 0, 0], "moveSpeed": 1, "MoveDistance": 20}]},
  {"name": "Turntable", "transform": {"position": [15, 0.2, 0], "scale": [4, 0.4, 4]},
   "components": [{"type": "BoxCollider"}, {"type": "ZhaunPan_SetPlayer"},
                  {"type": "JiGuan_XuanZhuan", "dir": [0, 1, 0]}]},
  {"name": "Prop", "transform": {"position": [-15, 0.2, 15], "scale": [5, 0.4, 5]},
   "components": [{"type": "BoxCollider"}, {"type": "PropMechanism", "rotateSpeed": 60}]})");
    // The three objects carry the player through different components, but must all follow the
    // same rule: the player becomes a child on landing and returns to the scene root on leaving.
    for (const char* name : {"Platform", "Turntable", "Prop"}) {
        SCOPED_TRACE(name);
        DropPlayerOn(name);
        // Leaves time for the fall and the landing. The player becomes a child through the
        // contact, not through being placed above.
        app.StepSeconds(0.6);
        ASSERT_EQ(Player()->GetTransform()->Parent(), T(name)) << "carried while standing on it";
        Vec3 before = Player()->GetTransform()->Position();
        app.StepSeconds(0.5);
        // The other two turn on the spot, so a shift in x is certain for this one alone. It
        // travels 0.5 units in the half second, and 0.3 leaves some slack.
        if (std::string(name) == "Platform") {
            EXPECT_LT(Player()->GetTransform()->Position().x, before.x - 0.3f) << "rides along";
        }
        // Moved away through the Body, which ends the contact. The position check below then shows
        // that leaving the parent did not shift the player in the world.
        Player()->GetComponent<Body>()->SetPosition({30, 0.6f, 30});
        app.StepSeconds(0.2);
        EXPECT_EQ(Player()->GetTransform()->Parent(), nullptr) << "back at the scene root";
        EXPECT_NEAR(Player()->GetTransform()->Position().x, 30, 1.f);
    }
}

TEST_F(MechanismTest, HiddenBlocksAppearOnePerSecondAfterTheTouch) {
    Load(R"(
  {"name": "Trigger", "transform": {"position": [0, 0.2, 0], "scale": [3, 0.4, 3]},
   "components": [{"type": "BoxCollider"}, {"type": "MobileMechanism", "mobileMechanismType": "HiddenMechanism",
     "HiddenBlock": ["B1", "B2"]}]},
  {"name": "B1", "transform": {"position": [0, 3, 5]}}, {"name": "B2", "transform": {"position": [0, 3, 8]}})");
    // The blocks are active in the scene text. The mechanism hides them when it starts, which this
    // frame gives it time to do.
    app.Step();
    // Taken from the mechanism's own list, since a search by name does not find hidden objects.
    // The pointers stay good while the blocks are switched on and off.
    SceneObject* b1 = app.Find("Trigger")->GetComponent<MobileMechanism>()->HiddenBlock[0].Get();
    SceneObject* b2 = app.Find("Trigger")->GetComponent<MobileMechanism>()->HiddenBlock[1].Get();
    EXPECT_FALSE(b1->ActiveSelf());
    EXPECT_FALSE(b2->ActiveSelf());
    DropPlayerOn("Trigger", 0.05f);
    // The delays count from the touch, so the test waits for its log line before it measures any
    // time.
    ASSERT_TRUE(app.StepUntil([&] { return app.Log().Contains("检测到隐藏碰撞"); }, 60));
    EXPECT_TRUE(app.Log().Contains("检测到碰撞"));
    // Samples lie on both sides of each second: at 0.9 nothing shows, at 1.1 the first block does,
    // and at 2.1 the second has joined it.
    app.StepSeconds(0.9);
    EXPECT_FALSE(b1->ActiveSelf());
    app.StepSeconds(0.2);
    EXPECT_TRUE(b1->ActiveSelf());
    EXPECT_FALSE(b2->ActiveSelf());
    app.StepSeconds(1);
    EXPECT_TRUE(b2->ActiveSelf());
}

TEST_F(MechanismTest, ShakingPlatformJuddersThenFalls) {
    Load(R"(
  {"name": "Shaky", "transform": {"position": [0, 0.2, 0], "scale": [3, 0.4, 3]},
   "components": [{"type": "BoxCollider"}, {"type": "MobileMechanism", "mobileMechanismType": "ShakingMechanism",
     "moveDirection": [1, 0, 1], "MoveDistance": 5}]},
  {"name": "Ball", "transform": {"position": [-10, 0.6, -10]},
   "components": [{"type": "JiGuan_Qiu", "endPos": "BallEnd", "moveSpeed": 8}],
   "children": [{"name": "Rock", "components": [{"type": "Body", "useGravity": false},
                                                {"type": "SphereCollider", "radius": 0.5}]}]},
  {"name": "BallEnd", "transform": {"position": [10, 0.6, -10]}})");
    auto* ball = app.Find("Ball")->GetComponent<JiGuan_Qiu>();
    // The ball object itself has no body. What it rolls is the child's body, linked here in code
    // because the scene text leaves the field unset.
    ball->rb_Qiu = app.Find("Ball")->FindChild("Rock")->GetComponent<Body>();
    DropPlayerOn("Shaky", 0.05f);
    // Waiting for the flag makes the times below count from the start of the shaking, however long
    // the landing takes.
    ASSERT_TRUE(app.StepUntil(
        [&] { return app.Find("Shaky")->GetComponent<MobileMechanism>()->StartIsShaking; }, 60));
    // Half a second in, the first shake is over and the platform still stands. By 1.7 seconds the
    // second has ended and the object is gone, so it must be looked up again and not kept in a
    // pointer.
    app.StepSeconds(0.5);
    ASSERT_NE(app.Find("Shaky"), nullptr);
    EXPECT_FALSE(app.Find("Shaky")->GetComponent<MobileMechanism>()->isShaking);
    app.StepSeconds(1.2);
    EXPECT_EQ(app.Find("Shaky"), nullptr) << "the second shake destroys the platform";
    // The ball starts 1 to 5 s in, rolls 20 units at 8 per second and vanishes at its end.
    ASSERT_TRUE(app.StepUntil([&] { return ball->isMoving; }, 6 * 60));
    // Kept before the roll ends, because the rock is inactive by then and could not be found by
    // name.
    SceneObject* rock = ball->rb_Qiu->Owner();
    EXPECT_TRUE(rock->ActiveSelf());
    // 20 units at 8 per second take 2.5 seconds, well within the limit of 4.
    ASSERT_TRUE(app.StepUntil([&] { return !ball->isMoving; }, 4 * 60));
    EXPECT_FALSE(rock->ActiveSelf());
    EXPECT_NEAR(rock->GetTransform()->Position().x, 10, 0.8f);
}

TEST_F(MechanismTest, TimeFreezeSlowsEveryMechanismAndRestoresIt) {
    Load(R"(
  {"name": "Mover", "components": [{"type": "MobileMechanism", "mobileMechanismType": "ScrollMode",
    "moveSpeed": 2, "rotateSpeed": 40}]},
  {"name": "Prop", "transform": {"position": [-20, 0.2, 0]}, "components": [{"type": "PropMechanism"}]},
  {"name": "Spinner", "components": [{"type": "JiGuan_XuanZhuan", "dir": [0, 1, 0]}]})");
    auto* mover = app.Find("Mover")->GetComponent<MobileMechanism>();
    auto* prop = app.Find("Prop")->GetComponent<PropMechanism>();
    auto* spinner = app.Find("Spinner")->GetComponent<JiGuan_XuanZhuan>();
    // One frame runs before the event is raised, so that the mechanisms are up and can react to
    // it.
    app.Step();
    // Raised with 30 percent of normal speed for 1 second. The mover's 2 and 40 become 0.6 and 12,
    // and the prop's default of 30 becomes 9.
    Pop::OnTimeFreezeChange.Raise(30, 1);
    app.Step(2);
    EXPECT_FLOAT_EQ(mover->moveSpeed, 0.6f);
    EXPECT_FLOAT_EQ(mover->rotateSpeed, 12);
    EXPECT_FLOAT_EQ(prop->rotateSpeed, 9);
    EXPECT_FLOAT_EQ(spinner->magnification, 0.5f) << "small mechanisms run at half, whatever the factor";
    // Longer than the 1 second freeze. The original values must come back exactly, with no trace
    // of the scaling.
    app.StepSeconds(1.2);
    EXPECT_FLOAT_EQ(mover->moveSpeed, 2);
    EXPECT_FLOAT_EQ(mover->rotateSpeed, 40);
    EXPECT_FLOAT_EQ(prop->rotateSpeed, 30);
    EXPECT_FLOAT_EQ(spinner->magnification, 1);
    // Restoring a mechanism that was never slowed keeps its speeds.
    mover->RemoveBuff();
    // Undoing the 30 percent a second time would leave about 6.67 here.
    EXPECT_FLOAT_EQ(mover->moveSpeed, 2);
}

// ---- paths ----------------------------------------------------------------------------------------------

struct PathCase {
    // Extra JSON fields, spliced in after the component's type. A case that expects 0 points
    // describes a path with too little input to build.
    const char* fields;
    std::size_t points;
    double passSeconds; // points / speed
};

TEST_F(MechanismTest, PathShapes) {
    // Sampled paths hold one point more than their steps: 51 for 50 steps, 101 for 100. Smoothing
    // three custom points gives 21 for each of the two stretches, 42 in all, while without
    // smoothing the three are used as they are. One Bezier control point, or no custom points,
    // gives an empty path.
    const PathCase cases[] = {
        {R"("pathType": "Linear")", 51, 25.5},
        {R"("pathType": "Circular", "circleCenter": [0, 1, 0], "circleRadius": 4)", 101, 50.5},
        {R"("pathType": "BezierCurve", "bezierControlPoints": [[0, 1, 0], [5, 6, 0], [10, 1, 0]])", 101,
         50.5},
        {R"("pathType": "BezierCurve", "bezierControlPoints": [[0, 1, 0]])", 0, 0},
        {R"("pathType": "SineWave", "waveAmplitude": 1, "waveDirection": [1, 0, 0])", 101, 50.5},
        {R"("pathType": "Spiral")", 201, 100.5},
        {R"("pathType": "CustomPoints", "customPathPoints": [[0, 1, 0], [4, 1, 0], [4, 1, 4]])", 42, 21},
        {R"("pathType": "CustomPoints", "smoothCustomPath": false, "customPathPoints": [[0, 1, 0], [4, 1, 0], [4, 1, 4]])",
         3, 1.5},
        {R"("pathType": "CustomPoints")", 0, 0},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.fields);
        Load(
            std::string(
                R"({"name": "Mover", "transform": {"position": [1, 1, 1]}, "components": [{"type": "MeshView"},
              {"type": "PathMovementSystem", )") +
            c.fields + "}]}");
        app.Step();
        auto* path = app.Find("Mover")->GetComponent<PathMovementSystem>();
        // An ASSERT, because the checks below read the first, last and numbered points, which an
        // empty or shorter list would not have.
        ASSERT_EQ(path->currentPathPoints.size(), c.points);
        if (c.points == 0)
            continue;
        // Speed is in points per second, not units, so a pass takes the point count divided by the
        // speed. The expected times hold for the default speed of 2: 51 / 2 = 25.5.
        EXPECT_NEAR(c.points / path->movementSpeed, c.passSeconds, 1e-6);
        const auto& pts = path->currentPathPoints;
        switch (path->pathType) {
        case PathType::Linear:
            // A straight path starts at the object, here (1, 1, 1), and runs 10 units along z.
            EXPECT_EQ(pts.back(), Vec3(1, 1, 11));
            break;
        case PathType::Circular:
            // The ring lies around `circleCenter`, wherever the object itself stands.
            for (const Vec3& p : pts)
                EXPECT_NEAR(glm::distance(p, Vec3(0, 1, 0)), 4, 1e-4);
            break;
        case PathType::BezierCurve:
            EXPECT_NEAR(glm::distance(pts[50], Vec3(5, 3.5f, 0)), 0,
                        1e-4); // halfway: the midpoints' midpoint
            EXPECT_EQ(pts.back(), Vec3(10, 1, 0));
            break;
        case PathType::SineWave:
            // Point 25 of 100 is a quarter of the way along 20 units, so the wave is at sin(5)
            // above the start height of 1. The end lies at x = 1 + 20.
            EXPECT_NEAR(pts[25].y, 1 + std::sin(5.f), 1e-4);
            EXPECT_NEAR(pts.back().x, 21, 1e-4);
            break;
        case PathType::Spiral:
            EXPECT_NEAR(pts[0].x, 4, 1e-4); // radius 3 out from the start
            // The spiral climbs 10 units while its radius shrinks from 3 to 0, so it ends directly
            // above the start.
            EXPECT_NEAR(pts.back().y, 11, 1e-4);
            EXPECT_NEAR(glm::distance(pts.back(), Vec3(1, 11, 1)), 0, 1e-4);
            break;
        case PathType::CustomPoints:
            // Custom points are world positions: the object's own place at (1, 1, 1) does not
            // shift them. Smoothing keeps both ends exact.
            EXPECT_EQ(pts.front(), Vec3(0, 1, 0));
            EXPECT_EQ(pts.back(), Vec3(4, 1, 4));
            break;
        }
    }
}

TEST_F(MechanismTest, LoopingPathHidesAtTheEndThenRunsAgainFromTheStart) {
    // A straight path has 51 points, so a speed of 51 points per second makes one pass last a
    // second and the times below easy to follow.
    Load(R"({"name": "Mover", "transform": {"position": [0, 1, 0]}, "components": [{"type": "MeshView"},
        {"type": "PathMovementSystem", "pathType": "Linear", "movementSpeed": 51}]})");
    auto* path = app.Find("Mover")->GetComponent<PathMovementSystem>();
    auto* view = app.Find("Mover")->GetComponent<MeshView>();
    app.StepSeconds(0.5);
    EXPECT_NEAR(T("Mover")->Position().z, 5, 0.3f); // one pass a second
    ASSERT_TRUE(app.StepUntil([&] { return path->isWaitingAtEnd; }, 60));
    // An exact match: the mover sits on the last point while it waits, not merely near it.
    EXPECT_EQ(T("Mover")->Position(), Vec3(0, 1, 10));
    EXPECT_FALSE(view->IsEnabled());
    app.StepSeconds(0.9);
    // The pause lasts a second. It still holds after 0.9 and is over by 1.1, when the mover is
    // visible again and about 0.1 seconds into a new pass, near z = 1.
    EXPECT_TRUE(path->isWaitingAtEnd);
    app.StepSeconds(0.2);
    EXPECT_FALSE(path->isWaitingAtEnd);
    EXPECT_TRUE(view->IsEnabled());
    EXPECT_TRUE(path->isMoving);
    EXPECT_LT(T("Mover")->Position().z, 3);
    // Without a loop it stops at the end after the pause.
    path->loopPath = false;
    // The new pass is already under way, so less than a second of it remains and 90 frames are
    // enough.
    ASSERT_TRUE(app.StepUntil([&] { return path->isWaitingAtEnd; }, 90));
    app.StepSeconds(1.1);
    // With the loop off, the end of the pause stops the movement and leaves the object on the last
    // point, not back at the start.
    EXPECT_FALSE(path->isMoving);
    EXPECT_EQ(T("Mover")->Position(), Vec3(0, 1, 10));
}

} // namespace
