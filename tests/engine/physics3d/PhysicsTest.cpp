// 3D physics through scenes, headless: contacts and triggers, materials, carried bodies, sweeps, queries,
// paused time and repeatable runs.
#include "support/TestApp.h"

#include "engine/core/Time.h"
#include "engine/physics3d/Body.h"
#include "engine/physics3d/Collider.h"
#include "engine/physics3d/Contact.h"
#include "engine/physics3d/Physics.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace engine;
using testing_support::TestApp;

namespace {

// One call as a ContactLog heard it. For contact calls other holds the other side's tag, for
// trigger calls its name. The contact stays default-constructed for trigger calls, so its points
// and colliders mean something only after begin, stay or end.
struct Heard {
    std::string who, what, other;
    Contact contact;
};
// Shared by all logs in a scene, in the order the calls arrive. A push_back may move the records,
// so a pointer returned by First must not be used after stepping the app again.
std::vector<Heard> g_heard;

// Writes every contact and trigger call it hears.
class ContactLog : public Component {
protected:
    // Copies the contact into the record, so tests can look at it after the frame that delivered
    // it, even when an object it refers to has gone.
    void Note(const char* what, const std::string& other, const Contact& c = {}) {
        g_heard.push_back({Name(), what, other, c});
    }
    void OnContactBegin(const Contact& c) override { Note("begin", c.otherTag, c); }
    void OnContactStay(const Contact& c) override { Note("stay", c.otherTag, c); }
    void OnContactEnd(const Contact& c) override { Note("end", c.otherTag, c); }
    void OnTriggerEnter(Component* other) override { Note("enter", other->Name()); }
    void OnTriggerStay(Component* other) override { Note("inside", other->Name()); }
    void OnTriggerExit(Component* other) override { Note("exit", other->Name()); }
};
TEST_COMPONENT(ContactLog)

// Moves or turns its object by writing the transform each frame, as level mechanisms do.
class TransformMover : public Component {
public:
    Vec3 velocity{0, 0, 0};
    float degreesPerSecond = 0;
    // The keys are the ones scenes use in their JSON, so a scene can set a slide, a turn or both
    // on the same component.
    void Fields(FieldTable& t) override {
        t.Add("velocity", velocity);
        t.Add("degreesPerSecond", degreesPerSecond);
    }

protected:
    void OnUpdate() override {
        // Adds to the position it reads back from the transform, so whatever else moved the object
        // since the last frame is kept.
        GetTransform()->SetPosition(GetTransform()->Position() + velocity * Time::DeltaTime());
        GetTransform()->Rotate(Vec3(0, degreesPerSecond * Time::DeltaTime(), 0), Space::World);
    }
};
TEST_COMPONENT(TransformMover)

int Count(const std::string& who, const std::string& what) {
    return static_cast<int>(std::count_if(g_heard.begin(), g_heard.end(),
                                          [&](const Heard& h) { return h.who == who && h.what == what; }));
}

// Collapses runs of the same call, since the number of stays depends on timing: begin, stay, stay,
// end becomes begin, stay, end. Only records of the same object are compared, so calls to others
// in between do not split a run. A contact that was lost and found again still shows, as a second
// begin.
std::vector<std::string> Sequence(const std::string& who) {
    std::vector<std::string> out;
    for (const Heard& h : g_heard)
        if (h.who == who && (out.empty() || out.back() != h.what))
            out.push_back(h.what);
    return out;
}

// Gives the earliest matching record, or null when there is none, so callers check the count or
// the pointer before reading it.
const Heard* First(const std::string& who, const std::string& what) {
    for (const Heard& h : g_heard)
        if (h.who == who && h.what == what)
            return &h;
    return nullptr;
}

// The object must exist, because the result of Find is used without a check; an object without a
// Body is left to the caller.
Body* BodyOf(TestApp& app, const char* name) {
    return app.Find(name)->GetComponent<Body>();
}

// A ball falling on a ground box tagged "Ground"; both log what they hear.
const char* BallOnGround = R"({"objects": [
  {"name": "Ground", "tag": "Ground", "transform": {"position": [0, -0.5, 0]},
   "components": [{"type": "BoxCollider", "size": [20, 1, 20]}, {"type": "ContactLog"}]},
  {"name": "Ball", "transform": {"position": [0, 1.5, 0]},
   "components": [{"type": "Body", "mass": 1}, {"type": "SphereCollider", "radius": 0.5}, {"type": "ContactLog"}]}]})";

// Empties the shared record before each test, so calls from an earlier test are not counted. A
// test that builds several worlds in a loop and reads the record must clear it itself, because
// SetUp runs once per test.
struct PhysicsFixture : ::testing::Test {
    void SetUp() override { g_heard.clear(); }
};

using Physics3D = PhysicsFixture;

} // namespace

TEST_F(Physics3D, ContactsBeginStayAndEndWithTagPointsNormalsAndApproachSpeed) {
    TestApp app;
    app.LoadScene("S", BallOnGround);
    // The ball's centre falls from 1.5 to 0.5, which takes about 0.45 seconds, so roughly a second
    // is left for stays to arrive.
    app.StepSeconds(1.5);
    EXPECT_NEAR(app.Find("Ball")->GetTransform()->Position().y, 0.5f, 0.05f);
    ASSERT_EQ(Count("Ball", "begin"), 1);
    EXPECT_GT(Count("Ball", "stay"), 10);
    EXPECT_EQ(Count("Ground", "begin"), 1);

    const Heard* begin = First("Ball", "begin");
    EXPECT_EQ(begin->other, "Ground");
    EXPECT_EQ(begin->contact.Other(), app.Find("Ground"));
    EXPECT_EQ(begin->contact.thisCollider.Get(), app.Find("Ball")->GetComponent<SphereCollider>());
    EXPECT_FALSE(begin->contact.otherBody); // the ground has no body
    ASSERT_FALSE(begin->contact.points.empty());
    EXPECT_NEAR(begin->contact.points[0].normal.y, 1, 1e-3); // from the ground towards the ball
    EXPECT_NEAR(begin->contact.points[0].point.y, 0, 0.05);
    EXPECT_LT(begin->contact.relativeVelocity.y, -3); // falling about 1 unit: about 4.4 units per second
    // Each side gets the contact from its own point of view: the ground sees the normal pointing
    // down and the ball's approach as a positive y velocity, the mirror of what the ball saw.
    const Heard* groundBegin = First("Ground", "begin");
    EXPECT_NEAR(groundBegin->contact.points[0].normal.y, -1, 1e-3);
    EXPECT_GT(groundBegin->contact.relativeVelocity.y, 3);

    // At 8 units per second the ball is about 2 units up after 0.3 seconds and still in the air,
    // so it cannot land again and add a second begin to the sequence.
    BodyOf(app, "Ball")->SetVelocity({0, 8, 0});
    app.StepSeconds(0.3);
    EXPECT_EQ(Sequence("Ball"), (std::vector<std::string>{"begin", "stay", "end"}));
    EXPECT_EQ(Sequence("Ground"), (std::vector<std::string>{"begin", "stay", "end"}));
}

TEST_F(Physics3D, ABeginAndEndWithinOneFrameAreBothDeliveredInOrder) {
    // The long frame is the point of the test: contacts arise in steps but are delivered per
    // frame, so the touch and the bounce have to fall between two deliveries.
    TestApp app({.dt = 0.2}); // ten steps a frame
    app.LoadScene("S", BallOnGround);
    // The bottom of the ball is 0.05 above the ground and closes 0.04 or a little more in a step,
    // so it touches within the first few of the ten steps and has the rest to get away.
    BodyOf(app, "Ball")->SetPosition({0, 0.55f, 0});
    BodyOf(app, "Ball")->SetVelocity({0, -2, 0});
    // The material is set in code after loading, before the first step uses it. Its Maximum mode
    // lets the ground's value of 1 win over a lower one on the ball, so the ball keeps the speed
    // it needs to leave within the frame.
    app.Find("Ground")->GetComponent<BoxCollider>()->material = std::make_shared<PhysicsMaterial>(
        PhysicsMaterial{"Bouncy", 0, 0, 1, CombineMode::Average, CombineMode::Maximum});
    app.Step();
    // It touches and bounces away between two deliveries: both calls arrive, begin first.
    EXPECT_EQ(Sequence("Ball"), (std::vector<std::string>{"begin", "end"}));
}

// One way for a contact to lose a side. The strings are literals, so holding plain pointers to
// them is enough for the whole run.
struct LeaveCase {
    const char* name;
    const char* who;   // the object that goes away
    bool destroy;      // else deactivated
    const char* other; // the side that stays
};

// Joins the fixture with the parameter interface, where TestWithParam would bring its own base
// class, so that SetUp still empties the record before each case.
class LeavingMidContact : public PhysicsFixture, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingMidContact, TheStayingSideGetsItsEndAndTheLeavingSideNothingMore) {
    const LeaveCase& c = GetParam();
    TestApp app;
    app.LoadScene("S", BallOnGround);
    // The ball lands after about 0.45 seconds, so by now the contact has begun and is in its stay
    // phase.
    app.StepSeconds(1);
    ASSERT_EQ(Count(c.other, "begin"), 1);
    // Marks where the record stood while both sides were present; what comes after this index was
    // heard after the departure.
    const std::size_t before = g_heard.size();
    SceneObject* leaving = app.Find(c.who);
    if (c.destroy)
        Destroy(leaving);
    else
        leaving->SetActive(false);
    app.StepSeconds(0.5);
    EXPECT_EQ(Count(c.other, "end"), 1);
    // Looks at calls of every kind and not just at end, so a late stay sent to the departed side
    // would fail here too.
    for (std::size_t i = before; i < g_heard.size(); ++i)
        EXPECT_NE(g_heard[i].who, c.who) << g_heard[i].what;
    const Heard* end = First(c.other, "end");
    ASSERT_NE(end, nullptr);
    // The tag can still be read after the object is destroyed, because the contact carries it as
    // text. The ball's scene entry sets no tag, hence Untagged. The std::string makes this a
    // comparison of characters; two plain char pointers would be compared by address.
    EXPECT_EQ(end->contact.otherTag, c.who == std::string("Ground") ? "Ground" : "Untagged");
    if (c.destroy) {
        // A deactivated object still exists and its handle stays valid, so this holds for the
        // destroy cases only.
        EXPECT_FALSE(end->contact.other); // the object is gone after the call
    }
    // No further stays once it ended.
    EXPECT_EQ(Sequence(c.other).back(), "end");
}

// The last argument turns the name of a case into the suffix of its test. GoogleTest wants these
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Physics3D, LeavingMidContact,
                         ::testing::Values(LeaveCase{"BallDestroyed", "Ball", true, "Ground"},
                                           LeaveCase{"BallDeactivated", "Ball", false, "Ground"},
                                           LeaveCase{"GroundDestroyed", "Ground", true, "Ball"},
                                           LeaveCase{"GroundDeactivated", "Ground", false, "Ball"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics3D, ATriggerReportsEnterStayExitToBothSidesAndStopsNothing) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
      {"name": "Zone", "transform": {"position": [0, 0, 0]},
       "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 1, 4]}, {"type": "ContactLog"}]},
      {"name": "Ball", "transform": {"position": [0, 3, 0]},
       "components": [{"type": "Body"}, {"type": "SphereCollider", "radius": 0.25}, {"type": "ContactLog"}]}]})");
    // The ball overlaps the zone while its centre is between y 0.75 and -0.75, the half height 0.5
    // plus the radius 0.25. It crosses that stretch in about 0.2 seconds, some twelve frames,
    // which is long enough for inside calls between enter and exit.
    app.StepSeconds(1.5);
    EXPECT_LT(app.Find("Ball")->GetTransform()->Position().y, -2); // fell through
    EXPECT_EQ(Sequence("Ball"), (std::vector<std::string>{"enter", "inside", "exit"}));
    EXPECT_EQ(Sequence("Zone"), (std::vector<std::string>{"enter", "inside", "exit"}));
    EXPECT_EQ(First("Ball", "enter")->other, "Zone");
    EXPECT_EQ(First("Zone", "enter")->other, "Ball");
    // A trigger pair must come through the trigger calls alone; a begin here would mean that it
    // was also handled as a solid contact.
    EXPECT_EQ(Count("Ball", "begin"), 0);
}

TEST_F(Physics3D, ChildCollidersReportToTheirObjectAndToTheBodysObject) {
    TestApp app;
    // Rotation is frozen because the cart stands on a single sphere and could otherwise tip over,
    // which would change its height. The wheel's centre is 1 below the cart and its radius is 0.5,
    // so the cart comes to rest at y 1.5.
    app.LoadScene("S", R"({"objects": [
      {"name": "Ground", "tag": "Ground", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
      {"name": "Cart", "transform": {"position": [0, 2, 0]},
       "components": [{"type": "Body", "freezeRotation": {"x": true, "y": true, "z": true}}, {"type": "ContactLog"}],
       "children": [
         {"name": "Wheel", "transform": {"position": [0, -1, 0]},
          "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "ContactLog"}]},
         {"name": "Sensor", "transform": {"position": [0, 1, 0]},
          "components": [{"type": "SphereCollider", "radius": 0.5, "isTrigger": true}]}]}]})");
    app.StepSeconds(1.5);
    // The wheel (a child collider) rests on the ground: the cart hangs 1 unit above it.
    EXPECT_NEAR(app.Find("Cart")->GetTransform()->Position().y, 1.5f, 0.05f);
    EXPECT_EQ(Count("Wheel", "begin"), 1);
    // One touch gives two calls, one to the object that owns the collider and one to the object
    // that owns the body. Both name the wheel's collider, so the cart can tell which of its parts
    // was hit.
    EXPECT_EQ(Count("Cart", "begin"), 1);
    EXPECT_EQ(First("Cart", "begin")->contact.thisCollider.Get(),
              app.Find("Cart/Wheel")->GetComponent<Collider>());
    // The cart's own trigger does not report the cart.
    EXPECT_EQ(Count("Cart", "enter"), 0);
}

TEST(PhysicsMaterialCombine, TheStrongerModeDecides) {
    struct Case {
        float a;
        CombineMode ma;
        float b;
        CombineMode mb;
        float expected;
    };
    // The rows show which mode wins when two differ: Minimum beats Average, Multiply beats Average
    // and Minimum, and Maximum beats Minimum. The winner is then applied to both values, as in 0.2
    // * 0.6 = 0.12 for the last row.
    const Case cases[] = {
        {0.2f, CombineMode::Average, 0.6f, CombineMode::Average, 0.4f},
        {0.2f, CombineMode::Minimum, 0.6f, CombineMode::Average, 0.2f},
        {0.5f, CombineMode::Average, 0.6f, CombineMode::Multiply, 0.3f},
        {0.2f, CombineMode::Minimum, 0.6f, CombineMode::Maximum, 0.6f},
        {0.2f, CombineMode::Multiply, 0.6f, CombineMode::Minimum, 0.12f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PhysicsMaterial::Combine(c.a, c.ma, c.b, c.mb), c.expected, 1e-6);
        // The same pair the other way round has to give the same result, since it must not matter
        // which collider of a contact comes first.
        EXPECT_NEAR(PhysicsMaterial::Combine(c.b, c.mb, c.a, c.ma), c.expected, 1e-6);
    }
}

// Two material snippets in JSON and the friction they should produce. The snippets are spliced
// into the scene text as they are, so each must be a complete object with its braces.
struct SlideCase {
    const char* name;
    const char* boxMaterial;
    const char* groundMaterial;
    float friction; // what the two give together
};

class SlidingFriction : public PhysicsFixture, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlidingFriction, ASlidingBoxStopsWhereTheCombinedFrictionSays) {
    const SlideCase& c = GetParam();
    TestApp app;
    std::string scene = std::string(R"({"objects": [
      {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "size": [60, 1, 10], "material": )") +
                        c.groundMaterial + R"(}]},
      {"name": "Box", "transform": {"position": [0, 0.5, 0]},
       "components": [{"type": "Body", "freezeRotation": {"x": true, "y": true, "z": true}},
                      {"type": "BoxCollider", "material": )" +
                        c.boxMaterial + "}]}]}";
    app.LoadScene("S", scene);
    // Lets the box come to rest under its own weight first, so that the start is measured from a
    // settled contact.
    app.StepSeconds(0.5);
    const float speed = 4;
    BodyOf(app, "Box")->SetVelocity({speed, 0, 0});
    const float start = app.Find("Box")->GetTransform()->Position().x;
    // Long enough for the slipperiest case: with friction 0.1 the box loses 0.98 units per second
    // each second and needs about 4.1 seconds to stop from 4.
    app.StepSeconds(5);
    const float travelled = app.Find("Box")->GetTransform()->Position().x - start;
    // The stopping distance v * v / (2 * friction * g). For friction 0.4 that is 16 / 7.85, about
    // 2.04 units; for 0.1 it is about 8.2, still far from the ground's end at x 30.
    const float expected = speed * speed / (2 * c.friction * 9.81f);
    EXPECT_NEAR(travelled, expected, expected * 0.1f) << c.name;
    EXPECT_NEAR(BodyOf(app, "Box")->Velocity().x, 0, 0.05);
}

// The friction expected in each case follows from the mode that wins: (0.2 + 0.6) / 2 = 0.4, the
// lower of 0.1 and 0.6, 0.5 * 0.6 = 0.3, and the higher of 0.2 and 0.5. The two values of a case
// differ, so using just one material or the wrong mode gives another distance.
INSTANTIATE_TEST_SUITE_P(
    Physics3D, SlidingFriction,
    ::testing::Values(
        SlideCase{"Average", R"({"dynamicFriction": 0.2, "staticFriction": 0.2})",
                  R"({"dynamicFriction": 0.6, "staticFriction": 0.6})", 0.4f},
        SlideCase{"Minimum",
                  R"({"dynamicFriction": 0.1, "staticFriction": 0.1, "frictionCombine": "Minimum"})",
                  R"({"dynamicFriction": 0.6, "staticFriction": 0.6})", 0.1f},
        SlideCase{"Multiply", R"({"dynamicFriction": 0.5, "frictionCombine": "Multiply"})",
                  R"({"dynamicFriction": 0.6, "frictionCombine": "Average"})", 0.3f},
        SlideCase{"MaximumOverMinimum", R"({"dynamicFriction": 0.2, "frictionCombine": "Minimum"})",
                  R"({"dynamicFriction": 0.5, "frictionCombine": "Maximum"})", 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics3D, StaticFrictionHoldsABoxOnASlopeThatDynamicFrictionWouldNot) {
    // A 20 degree slope needs friction 0.36 to hold; static 0.5 holds, dynamic 0.1 would let it slide.
    TestApp app;
    // The ramp's Minimum mode decides the pair, so the static friction is the lower of 0.5 and
    // 0.9. That is above the tangent of 20 degrees, 0.364, and the box should stay put.
    app.LoadScene("S", R"({"objects": [
      {"name": "Ramp", "transform": {"rotation": [0, 0, 20]},
       "components": [{"type": "BoxCollider", "size": [20, 1, 4],
                       "material": {"dynamicFriction": 0.1, "staticFriction": 0.5, "frictionCombine": "Minimum"}}]},
      {"name": "Box", "transform": {"position": [0, 1.05, 0], "rotation": [0, 0, 20]},
       "components": [{"type": "Body"}, {"type": "BoxCollider", "material": {"staticFriction": 0.9}}]}]})");
    // Measured across the slope, the box's centre starts 1.05 * cos(20), about 0.987, from the
    // ramp's, while the two half heights add up to 1. This half second lets that small overlap
    // work itself out before the start is taken.
    app.StepSeconds(0.5);
    const Vec3 start = app.Find("Box")->GetTransform()->Position();
    app.StepSeconds(2);
    EXPECT_LT(glm::length(app.Find("Box")->GetTransform()->Position() - start), 0.05f);
}

// The mover text is a piece of JSON that completes the TransformMover component, so a case can
// choose the field it sets and leave the other at its default of zero.
struct CarryCase {
    const char* name;
    const char* mover;
};

class CarriedByParent : public PhysicsFixture, public ::testing::WithParamInterface<CarryCase> {};

TEST_P(CarriedByParent, ABodyParentedUnderAMovingKinematicPlatformRidesAlong) {
    TestApp app;
    // The rider stands 2 units off the centre, so a turning platform has to carry it along an arc;
    // at the centre it would only spin in place. Its frozen rotation keeps the capsule upright.
    app.LoadScene("S", std::string(R"({"objects": [
      {"name": "Platform", "transform": {"position": [0, 0, 0]},
       "components": [{"type": "Body", "isKinematic": true}, {"type": "BoxCollider", "size": [8, 1, 8]},
                      {"type": "TransformMover", )") +
                           GetParam().mover + R"(}],
       "children": [
         {"name": "Rider", "transform": {"position": [2, 1.5, 0]},
          "components": [{"type": "Body", "freezeRotation": {"x": true, "y": true, "z": true}},
                         {"type": "CapsuleCollider", "radius": 0.4, "height": 2}]}]}]})");
    app.StepSeconds(0.3); // settle on the platform
    Transform* platform = app.Find("Platform")->GetTransform();
    Transform* rider = app.Find("Platform/Rider")->GetTransform();
    // Positions are compared in the platform's own space, because the platform slides or turns and
    // the world position of a rider that is carried correctly keeps changing.
    const Vec3 local = platform->InverseTransformPoint(rider->Position());
    app.StepSeconds(2);
    const Vec3 now = platform->InverseTransformPoint(rider->Position());
    EXPECT_NEAR(now.x, local.x, 0.05f);
    EXPECT_NEAR(now.z, local.z, 0.05f);
    EXPECT_NEAR(now.y, 1.5f, 0.05f);                                    // standing on the top face
    // Without this check a platform that stood still would pass as well. Sliding covers more than
    // 3 units; turning 138 degrees at a radius of 2 ends about 3.7 units away.
    EXPECT_GT(glm::length(rider->Position() - Vec3(2, 1.5f, 0)), 1.0f); // and it did go somewhere
}

INSTANTIATE_TEST_SUITE_P(Physics3D, CarriedByParent,
                         ::testing::Values(CarryCase{"Sliding", R"("velocity": [1.5, 0.5, 1])"},
                                           CarryCase{"Turning", R"("degreesPerSecond": 60)"}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// Moves its kinematic body with MovePosition every step.
class KinematicSweeper : public Component {
public:
    Vec3 velocity{1, 0, 0};

protected:
    // Runs once per physics step, so DeltaTime has to be the length of a step here: 100 steps of
    // 0.02 bring the belt to x 2 after 2 seconds, the place the test expects. With the length of a
    // 60 Hz frame it would get to about 1.7.
    void OnPhysicsStep() override {
        Body* body = GetComponent<Body>();
        // Asks the body to move instead of writing the transform, so the physics can see the
        // motion as a speed and pass it on by friction to what lies on top.
        body->MovePosition(body->Position() + velocity * Time::DeltaTime());
    }
};
TEST_COMPONENT(KinematicSweeper)
} // namespace

TEST_F(Physics3D, AKinematicMovePositionCarriesWhatRestsOnItByFriction) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
      {"name": "Belt", "components": [{"type": "Body", "isKinematic": true}, {"type": "BoxCollider", "size": [20, 1, 4]},
                                      {"type": "KinematicSweeper"}]},
      {"name": "Box", "transform": {"position": [-3, 1, 0]},
       "components": [{"type": "Body"}, {"type": "BoxCollider", "material": {"staticFriction": 1, "dynamicFriction": 1}}]}]})");
    app.StepSeconds(2);
    EXPECT_NEAR(app.Find("Belt")->GetTransform()->Position().x, 2, 0.05);
    EXPECT_NEAR(BodyOf(app, "Box")->Velocity().x, 1, 0.05);
    // A box that never slipped would end at -1. With friction 1 it needs about 0.1 seconds to
    // reach the belt's speed and loses some 0.05 units, which leaves room above the limit of -1.3.
    EXPECT_GT(app.Find("Box")->GetTransform()->Position().x, -1.3f); // carried most of the way
}

// The detection text goes into the scene as the value of collisionDetection, and stopped says
// whether the wall should hold the bullet in that mode.
struct SweepCase {
    const char* name;
    const char* detection;
    bool stopped;
};

class FastBodyAtAThinWall : public PhysicsFixture, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(FastBodyAtAThinWall, OnlyContinuousDetectionStopsIt) {
    TestApp app;
    app.LoadScene("S", std::string(R"({"objects": [
      {"name": "Wall", "components": [{"type": "BoxCollider", "size": [0.05, 4, 4]}]},
      {"name": "Bullet", "transform": {"position": [-5, 0, 0]},
       "components": [{"type": "Body", "useGravity": false, "collisionDetection": ")") +
                           GetParam().detection + R"("}, {"type": "SphereCollider", "radius": 0.1}]}]})");
    // From -5 the bullet stands at -2 after one step and at 1 after two. Neither place touches the
    // wall around x 0, so a check at the end of each step finds nothing.
    BodyOf(app, "Bullet")->SetVelocity({150, 0, 0}); // 3 units a step: 60 wall thicknesses
    app.StepSeconds(0.2);
    const float x = app.Find("Bullet")->GetTransform()->Position().x;
    if (GetParam().stopped) {
        // A stopped bullet has its centre near -0.125, half the wall's thickness plus the radius.
        // The limit lies slightly past the middle of the wall, to allow for some penetration.
        EXPECT_LT(x, 0.05f);
    } else {
        EXPECT_GT(x, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics3D, FastBodyAtAThinWall,
                         ::testing::Values(SweepCase{"Discrete", "Discrete", false},
                                           SweepCase{"Continuous", "Continuous", true},
                                           SweepCase{"ContinuousDynamic", "ContinuousDynamic", true}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// Along +x from the origin: a box on layer 8 at x 5, a trigger on layer 9 at x 3, a sphere on layer 9 at
// x 10, a box on layer 8 above the line at (7, 1.3, 0), and a small sphere around the origin on layer 10.
const char* QueryLevel = R"({"objects": [
  {"name": "Near", "layer": 8, "transform": {"position": [5, 0, 0]}, "components": [{"type": "BoxCollider"}]},
  {"name": "Zone", "layer": 9, "transform": {"position": [3, 0, 0]},
   "components": [{"type": "BoxCollider", "isTrigger": true}]},
  {"name": "Far", "layer": 9, "transform": {"position": [10, 0, 0]}, "components": [{"type": "SphereCollider"}]},
  {"name": "Above", "layer": 8, "transform": {"position": [7, 1.3, 0], "scale": [0.5, 0.5, 0.5]},
   "components": [{"type": "BoxCollider"}]},
  {"name": "Shell", "layer": 10, "transform": {"position": [0, 0, 0], "scale": [0.6, 0.6, 0.6]},
   "components": [{"type": "SphereCollider"}]},
  {"name": "Pill", "transform": {"position": [0, 0, 20]},
   "components": [{"type": "Body", "useGravity": false}, {"type": "CapsuleCollider", "radius": 0.5, "height": 2}]},
  {"name": "Floor", "transform": {"position": [0, -1.5, 20]}, "components": [{"type": "BoxCollider"}]}]})";

// Keeps the order of the hits, because the tests check that ray and sphere casts list the nearest
// collider first.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits)
        out.push_back(h.collider->Name());
    return out;
}
std::vector<std::string> Names(std::vector<Collider*> colliders) {
    std::vector<std::string> out;
    for (auto* c : colliders)
        out.push_back(c->Name());
    // Overlap results have no nearest-first order to check, so the names are sorted and the tests
    // compare them as a set.
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

TEST(Physics3DQueries, RaysHonourLayersTriggersAndDistance) {
    TestApp app;
    app.LoadScene("S", QueryLevel);
    const Vec3 o(0, 0, 0), x(1, 0, 0);
    auto hit = Physics::Raycast(o, x);
    ASSERT_TRUE(hit); // the ray starts inside Shell and does not report it
    EXPECT_EQ(hit->collider->Name(), "Near");
    // Near is centred at x 5 and is 1 wide, so its front face is at 4.5. The trigger Zone lies
    // closer, at x 3, and is passed over because the default leaves triggers out.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3);
    EXPECT_NEAR(hit->point.x, 4.5f, 1e-3);
    EXPECT_NEAR(hit->normal.x, -1, 1e-3);
    // Triggers are asked for here, but the mask admits only layer 8, and Zone is on layer 9. The
    // next line uses -1, which has all bits set and so admits every layer.
    EXPECT_EQ(Physics::Raycast(o, x, 100, 1 << 8, QueryTriggers::Collide)->collider->Name(), "Near");
    EXPECT_EQ(Physics::Raycast(o, x, 100, -1, QueryTriggers::Collide)->collider->Name(), "Zone");
    EXPECT_EQ(Physics::Raycast(o, x, 100, 1 << 9)->collider->Name(), "Far");
    // Stops 0.1 short of Near's face at 4.5, which shows that the distance limit is kept.
    EXPECT_FALSE(Physics::Raycast(o, x, 4.4f));
    EXPECT_FALSE(Physics::Raycast(o, {0, 0, 1}, 15));
    // From inside a body's own capsule (a character's centre) a ray down sees the floor, not the capsule.
    EXPECT_FALSE(Physics::Raycast({0, 0, 20}, {0, -1, 0}, 0.9f));
    // The floor's top is at y -1, the centre -1.5 plus half its height. A length of 0.9 therefore
    // ends just above it and 1.1 goes just past it.
    EXPECT_EQ(Physics::Raycast({0, 0, 20}, {0, -1, 0}, 1.1f)->collider->Name(), "Floor");

    EXPECT_EQ(Names(Physics::RaycastAll(o, x)), (std::vector<std::string>{"Near", "Far"}));
    EXPECT_EQ(Names(Physics::RaycastAll(o, x, 100, -1, QueryTriggers::Collide)),
              (std::vector<std::string>{"Zone", "Near", "Far"}));
    EXPECT_EQ(Names(Physics::RaycastAll(o, x, 100, 1 << 9, QueryTriggers::Collide)),
              (std::vector<std::string>{"Zone", "Far"}));

    // A collider moved by its transform is found where it now is.
    app.Find("Near")->GetTransform()->SetPosition({5, 5, 0});
    // No step runs between the write and this query, so the query itself has to take in the new
    // transform.
    EXPECT_EQ(Physics::Raycast(o, x)->collider->Name(), "Far");
}

TEST(Physics3DQueries, SphereCastsAndOverlapsHonourLayersAndTriggers) {
    TestApp app;
    app.LoadScene("S", QueryLevel);
    const Vec3 start(0, 1, 0), x(1, 0, 0);
    // Along y = 1 a thin ray passes over everything; a sphere of radius 0.6 grazes the top of Near.
    EXPECT_FALSE(Physics::Raycast(start, x));
    auto hit = Physics::SphereCast(start, 0.6f, x);
    ASSERT_TRUE(hit);
    // The lowest point of the sphere runs along y 0.4, which is 0.1 below Near's top. Above starts
    // at y 1.05, so the ray along y 1 passes between the two.
    EXPECT_EQ(hit->collider->Name(), "Near");
    EXPECT_EQ(Physics::SphereCast(start, 0.6f, x, 100, 1 << 8)->collider->Name(), "Near");
    // With radius 0.3 the sphere spans y 0.7 to 1.3: it clears Near's top at 0.5 and meets Above's
    // underside instead.
    EXPECT_EQ(Physics::SphereCast(start, 0.3f, x)->collider->Name(), "Above");
    EXPECT_EQ(Names(Physics::SphereCastAll(start, 0.6f, x)),
              (std::vector<std::string>{"Near", "Above", "Far"}));
    EXPECT_EQ(Names(Physics::SphereCastAll(start, 0.6f, x, 100, -1, QueryTriggers::Collide)),
              (std::vector<std::string>{"Zone", "Near", "Above", "Far"}));
    // Shell is the one collider on layer 10 and lies below the start, just out of the sphere's
    // reach.
    EXPECT_TRUE(Physics::SphereCastAll(start, 0.6f, x, 100, 1 << 10).empty());

    EXPECT_EQ(Names(Physics::OverlapSphere({4, 0, 0}, 1)), (std::vector<std::string>{"Near"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({4, 0, 0}, 1, -1, QueryTriggers::Collide)),
              (std::vector<std::string>{"Near", "Zone"}));
    // Layer 9 holds Zone, which is left out as a trigger, and Far, which is out of reach.
    EXPECT_TRUE(Physics::OverlapSphere({4, 0, 0}, 1, 1 << 9).empty());
    // The second argument holds half sizes. This box spans x 4.8 to 7.2 and y -0.1 to 1.1, which
    // reaches both Near, ending at 5.5, and Above, starting at x 6.75 and y 1.05. Read as full
    // sizes, it would end at 6.6 and miss Above.
    EXPECT_EQ(Names(Physics::OverlapBox({6, 0.5f, 0}, {1.2f, 0.6f, 0.5f})),
              (std::vector<std::string>{"Above", "Near"}));
    // A flat box reaches Above; turned upright about z it no longer does.
    EXPECT_EQ(Names(Physics::OverlapBox({6.1f, 1.2f, 0}, {0.8f, 0.1f, 0.1f})),
              (std::vector<std::string>{"Above"}));
    // Lying flat, the box reaches x 6.9, past Above's edge at 6.75. Turned by 90 degrees, its half
    // width of 0.8 points up and it ends at x 6.2.
    EXPECT_TRUE(Physics::OverlapBox({6.1f, 1.2f, 0}, {0.8f, 0.1f, 0.1f}, EulerToQuat({0, 0, 90})).empty());
}

TEST_F(Physics3D, ForcesInTheFourModes) {
    struct Case {
        ForceMode mode;
        float deltaV; // after one step, for a push of 10 on a mass of 2
    };
    // Force is divided by the mass and spread over the step, 10 / 2 * 0.02 = 0.1. Acceleration
    // leaves the mass out and gives 0.2, Impulse leaves the time out and gives 5, and
    // VelocityChange leaves both out.
    const Case cases[] = {{ForceMode::Force, 10 / 2.0f * 0.02f},
                          {ForceMode::Acceleration, 10 * 0.02f},
                          {ForceMode::Impulse, 10 / 2.0f},
                          {ForceMode::VelocityChange, 10}};
    for (const Case& c : cases) {
        // A frame as long as a physics step makes Step run exactly one. The fresh world per case
        // keeps the speed gained in one mode out of the next.
        TestApp app({.dt = 0.02});
        app.LoadScene("S", R"({"objects": [{"name": "Puck",
          "components": [{"type": "Body", "mass": 2, "useGravity": false}, {"type": "SphereCollider"}]}]})");
        BodyOf(app, "Puck")->AddForce({10, 0, 0}, c.mode);
        app.Step();
        EXPECT_NEAR(BodyOf(app, "Puck")->Velocity().x, c.deltaV, 1e-4) << static_cast<int>(c.mode);
    }
}

TEST_F(Physics3D, TheBodyDefinitionDecidesWhatMoves) {
    struct Case {
        const char* body;
        bool falls;
    };
    const Case cases[] = {{R"({"type": "Body"})", true},
                          {R"({"type": "Body", "useGravity": false})", false},
                          {R"({"type": "Body", "isKinematic": true})", false},
                          {R"({"type": "Body", "freezePosition": {"y": true}})", false}};
    for (const Case& c : cases) {
        TestApp app;
        app.LoadScene("S", std::string(R"({"objects": [{"name": "Thing", "transform": {"position": [0, 5, 0]},
          "components": [)") + c.body +
                               R"(, {"type": "BoxCollider"}]}]})");
        // Free fall for half a second covers about 1.2 units, from y 5 to about 3.8, so 4.5
        // clearly separates falling from staying.
        app.StepSeconds(0.5);
        EXPECT_EQ(app.Find("Thing")->GetTransform()->Position().y < 4.5f, c.falls) << c.body;
    }
}

TEST_F(Physics3D, ATransformWriteTeleportsTheBodyAndKeepsItsVelocity) {
    TestApp app({.dt = 0.02});
    app.LoadScene("S", R"({"objects": [{"name": "Puck",
      "components": [{"type": "Body", "useGravity": false}, {"type": "SphereCollider"}]}]})");
    Body* body = BodyOf(app, "Puck");
    body->SetVelocity({1, 0, 0});
    app.Step();
    app.Find("Puck")->GetTransform()->SetPosition({10, 3, 0});
    // The body still shows where the first step left it. The transform write is picked up when the
    // next step starts, so code that reads the body in the same frame sees the old place.
    EXPECT_NEAR(body->Position().x, 0.02f, 1e-4); // not before the next step
    app.Step();
    // The jump to 10 comes first and then an ordinary step at the old speed, which adds 0.02. Had
    // the jump been taken as motion, the body would have left at hundreds of units per second.
    EXPECT_NEAR(body->Position().x, 10.02f, 1e-4);
    EXPECT_NEAR(body->Position().y, 3, 1e-4);
    EXPECT_NEAR(body->Velocity().x, 1, 1e-4);
    EXPECT_NEAR(app.Find("Puck")->GetTransform()->Position().x, 10.02f, 1e-4);
}

TEST_F(Physics3D, InterpolationDrawsMotionInEveryFrame) {
    // At 60 frames a second and 50 steps, every sixth frame has no step.
    for (bool interpolate : {false, true}) {
        TestApp app;
        app.LoadScene("S", std::string(R"({"objects": [{"name": "Puck",
          "components": [{"type": "Body", "useGravity": false, "interpolate": )") +
                               (interpolate ? "true" : "false") + R"(}, {"type": "SphereCollider"}]}]})");
        BodyOf(app, "Puck")->SetVelocity({3, 0, 0});
        Transform* t = app.Find("Puck")->GetTransform();
        // Two frames go by before measuring, so the start of the motion is not part of the
        // smallest and largest values.
        app.Step(2);
        float smallest = 1e9f, largest = 0, last = t->Position().x;
        for (int i = 0; i < 30; ++i) {
            app.Step();
            float moved = t->Position().x - last;
            last = t->Position().x;
            smallest = std::min(smallest, moved);
            largest = std::max(largest, moved);
        }
        if (interpolate) {
            // A frame is worth 0.05 units and a full step 0.06, so the tolerance accepts up to
            // 0.061. What it rules out is a frame without motion, and one that moves two steps at
            // once.
            EXPECT_NEAR(smallest, 3.0f / 60, 0.011f); // each frame moves about a frame's worth
            EXPECT_NEAR(largest, 3.0f / 60, 0.011f);
        } else {
            // The comparison is exact because the transform keeps its value in a frame without a
            // step. This also shows that the measured frames do include such a frame.
            EXPECT_EQ(smallest, 0);
        }
    }
}

TEST_F(Physics3D, TimeScaleZeroStopsEveryStep) {
    TestApp app;
    app.LoadScene("S", BallOnGround);
    // The ball is still in the air here, as it needs about 0.45 seconds to land, so a step run
    // during the pause would change both its position and its speed.
    app.StepSeconds(0.2);
    Transform* ball = app.Find("Ball")->GetTransform();
    const Vec3 paused = ball->Position();
    const Vec3 velocity = BodyOf(app, "Ball")->Velocity();
    Time::SetTimeScale(0);
    app.StepSeconds(1);
    // Exact equality is meant: no step may run at time scale zero, not even one of tiny length.
    EXPECT_EQ(ball->Position(), paused);
    EXPECT_EQ(BodyOf(app, "Ball")->Velocity(), velocity);
    Time::SetTimeScale(1);
    app.StepSeconds(0.2);
    // The two falling periods together last 0.4 seconds, so the ball has not landed yet and must
    // be lower than where it was paused.
    EXPECT_LT(ball->Position().y, paused.y);
}

namespace {
// Pushes its body sideways on a fixed schedule of steps, like a scripted player.
class ScriptedPush : public Component {
public:
    // Counts steps and not seconds, so the pushes come at the same point of the simulation in each
    // run. A newly loaded scene has a new component and starts again from zero.
    int steps = 0;

protected:
    void OnPhysicsStep() override {
        ++steps;
        // Pushes every half second, with the x direction alternating: step 25 gives 4, step 50
        // gives -3, step 75 gives 4 again. In the 4 seconds of the run that makes eight pushes.
        if (steps % 25 == 0)
            GetComponent<Body>()->AddForce({steps % 50 == 0 ? -3.0f : 4.0f, 2, 1}, ForceMode::Impulse);
    }
};
TEST_COMPONENT(ScriptedPush)

std::vector<Vec3> RunScriptedScene() {
    // The app is local to the function, so both runs start from a newly loaded scene and share no
    // bodies.
    TestApp app;
    // The list of objects is left open here. The loop adds the falling pieces, each with a leading
    // comma, and the closing brackets follow after it.
    std::string json = R"({"objects": [
      {"name": "Ground", "tag": "Ground", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
      {"name": "Ramp", "transform": {"position": [3, 0.5, 0], "rotation": [0, 0, 25]},
       "components": [{"type": "BoxCollider", "size": [6, 0.5, 6]}]},
      {"name": "Player", "transform": {"position": [0, 1, 0]},
       "components": [{"type": "Body", "freezeRotation": {"x": true, "z": true}, "collisionDetection": "ContinuousDynamic"},
                      {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8}, {"type": "ScriptedPush"}]})";
    // Position, turn and shape are computed from the index alone, so the scene text is the same in
    // both runs. Piece 5, for example, is a sphere at (-0.5, 8, 1) turned by 85 degrees. The
    // heights are one unit apart, so the pieces arrive one after another and pile up in many
    // contacts.
    for (int i = 0; i < 12; ++i)
        json += R"(, {"name": "Piece)" + std::to_string(i) + R"(", "transform": {"position": [)" +
                std::to_string(i % 4 - 1.5) + ", " + std::to_string(3 + i) + ", " +
                std::to_string(i % 3 - 1) + R"(], "rotation": [10, )" + std::to_string(i * 17) +
                R"(, 5]}, "components": [{"type": "Body"}, {"type": ")" +
                (i % 2 ? "SphereCollider" : "BoxCollider") + R"("}]})";
    json += "]}";
    app.LoadScene("S", json);
    std::vector<Vec3> positions;
    for (int frame = 0; frame < 240; ++frame) {
        app.Step();
        // Positions are stored in the order the world lists its objects, so two runs match only if
        // that order repeats too.
        for (SceneObject* o : World::Get().AllObjects(false))
            if (o->GetComponent<Body>())
                positions.push_back(o->GetTransform()->Position());
    }
    return positions;
}
} // namespace

TEST_F(Physics3D, TheSameScriptGivesTheSamePositionsFrameByFrame) {
    const std::vector<Vec3> first = RunScriptedScene();
    const std::vector<Vec3> second = RunScriptedScene();
    // Equal sizes have to be established first, because the loop uses an index from the first run
    // to read the second.
    ASSERT_EQ(first.size(), second.size());
    // There is no tolerance, as a tiny difference in one contact would grow in later frames.
    // Stopping at the first mismatch gives the earliest entry where the runs part.
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "entry " << i;
    EXPECT_NE(first.front(), first.back());
}

TEST_F(Physics3D, AMeshColliderTakesTheTrianglesOfItsMeshView) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
      {"name": "Floor", "transform": {"rotation": [0, 0, 10]},
       "components": [{"type": "MeshView", "primitive": "Plane"}, {"type": "MeshCollider"}]},
      {"name": "Ball", "transform": {"position": [0, 2, 0]},
       "components": [{"type": "Body"}, {"type": "SphereCollider", "radius": 0.5}]},
      {"name": "Bare", "transform": {"position": [20, 0, 0]}, "components": [{"type": "MeshCollider"}]}]})");
    // A ray meets the tilted plane's triangles, with their normal.
    auto hit = Physics::Raycast({2, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Name(), "Floor");
    // The floor is turned by 10 degrees about z, so at x 2 its surface is at 2 * tan(10), about
    // 0.35. Its normal leans back towards negative x by sin(10), about 0.17.
    EXPECT_NEAR(hit->point.y, 2 * std::tan(glm::radians(10.0f)), 1e-3);
    EXPECT_NEAR(hit->normal.x, -std::sin(glm::radians(10.0f)), 1e-3);
    // The ball lands after about 0.55 seconds, so it is checked soon after, before it can roll far
    // down the slope and lose height.
    app.StepSeconds(0.6);
    // On a tilted surface the centre is one radius away along the normal, which measured straight
    // up is 0.5 / cos(10), about 0.508.
    EXPECT_NEAR(app.Find("Ball")->GetTransform()->Position().y, 0.5f / std::cos(glm::radians(10.0f)), 0.1f);
    // Bare has no MeshView to take triangles from. It is reported once, even though the app has
    // run many steps since loading.
    EXPECT_EQ(app.Log().Count("MeshCollider on Bare has no mesh view with triangles; it is empty."), 1);
}

TEST_F(Physics3D, ARestingBodySleepsAndWakesWhenPushed) {
    TestApp app;
    app.LoadScene("S", BallOnGround);
    Body* ball = BodyOf(app, "Ball");
    app.StepSeconds(4);
    EXPECT_TRUE(ball->IsSleeping());
    // A sleeping body still touches the ground.
    g_heard.clear();
    app.Step();
    // The counts of the two sides are compared with each other and not with a fixed number, so
    // neither side may hear about the contact without the other.
    EXPECT_EQ(Count("Ball", "stay"), Count("Ground", "stay"));
    ball->AddForce({0, 3, 0}, ForceMode::VelocityChange); // a hop
    // The push wakes the body at once, before a step has run. Otherwise the force could be lost on
    // a body that the simulation skips.
    EXPECT_FALSE(ball->IsSleeping());
    app.StepSeconds(0.2);
    // After 0.2 seconds the hop has gained 3 * 0.2 less about 0.2 lost to gravity, which puts the
    // centre near 0.9.
    EXPECT_GT(app.Find("Ball")->GetTransform()->Position().y, 0.8f);

    // Asleep again, it is lifted by the ground when the ground (a static collider) is moved up into it.
    app.StepSeconds(4);
    ASSERT_TRUE(ball->IsSleeping());
    app.Find("Ground")->GetTransform()->SetPosition({0, -0.3f, 0});
    app.StepSeconds(0.5);
    // The ground's top is now at 0.2, so the ball rests at 0.7. A ball that went on sleeping would
    // stay at 0.5, inside the ground.
    EXPECT_NEAR(app.Find("Ball")->GetTransform()->Position().y, 0.7f, 0.05f);
}

TEST_F(Physics3D, WorldGravityIsSetByCodeAndSkipsBodiesWithoutGravity) {
    TestApp app({.dt = 0.02});
    app.LoadScene("S", R"({"objects": [
      {"name": "A", "components": [{"type": "Body"}, {"type": "SphereCollider"}]},
      {"name": "B", "transform": {"position": [5, 0, 0]},
       "components": [{"type": "Body", "useGravity": false}, {"type": "SphereCollider"}]}]})");
    // Gravity is changed after loading, so bodies that already exist have to follow the new value
    // too.
    Physics::SetGravity({0, -15, 0});
    EXPECT_EQ(Physics::Gravity(), Vec3(0, -15, 0));
    app.Step(10);
    // Ten frames of one step each make 0.2 seconds, so the speed is -3. The narrow tolerance also
    // means that a body has no drag unless it is given some.
    EXPECT_NEAR(BodyOf(app, "A")->Velocity().y, -15 * 0.2f, 1e-3);
    EXPECT_EQ(BodyOf(app, "B")->Velocity(), Vec3(0));
}

TEST_F(Physics3D, CollidersJoiningOrLeavingABodyReshapeItAndEndOnlyTheirOwnContacts) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
      {"name": "Ground", "tag": "Ground", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "size": [20, 1, 20]}, {"type": "ContactLog"}]},
      {"name": "Cart", "transform": {"position": [0, 0.8, 0]},
       "components": [{"type": "Body", "freezeRotation": {"x": true, "y": true, "z": true}},
                      {"type": "BoxCollider", "size": [4, 1, 1]}],
       "children": [{"name": "Leg", "transform": {"position": [1.5, -0.5, 0]},
                     "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "ContactLog"}]}]}]})");
    app.StepSeconds(1);
    // The leg reaches below the box: the cart stands on it, tilted nowhere (rotation frozen), 0.25 higher.
    EXPECT_NEAR(app.Find("Cart")->GetTransform()->Position().y, 0.75f, 0.05f);
    EXPECT_EQ(Count("Leg", "begin"), 1);
    // The leg's collider leaves while the body stays. The body has to be rebuilt from the box
    // alone and must wake up to drop the 0.25 units that the leg held it up.
    app.Find("Cart/Leg")->SetActive(false);
    app.StepSeconds(1);
    EXPECT_NEAR(app.Find("Cart")->GetTransform()->Position().y, 0.5f, 0.05f);
    // The ground heard the leg end and the box begin; the box's contact is still going.
    EXPECT_EQ(Count("Ground", "end"), 1);
    // The leg's begin is the first and the box's the second. The box hung 0.25 above the ground
    // while the leg carried the cart, so it had no contact before.
    EXPECT_EQ(Count("Ground", "begin"), 2);
    EXPECT_EQ(Sequence("Ground").back(), "stay");

    // A collider added in code joins the body at once.
    auto* wheel = app.Find("Cart")->AddComponent<SphereCollider>();
    // The shape is changed after the component was added, and the bounds read below must already
    // reflect that without a step in between.
    wheel->center = {0, -0.5f, 0};
    wheel->radius = 0.5f;
    EXPECT_EQ(wheel->AttachedBody(), BodyOf(app, "Cart"));
    // The cart stands at 0.5 and the wheel reaches 1 below the cart's centre, so it starts half a
    // unit inside the ground. The next second has to push the cart up to y 1.
    EXPECT_NEAR(wheel->WorldBounds().Min().y, -0.5f, 0.05f);
    app.StepSeconds(1);
    EXPECT_NEAR(app.Find("Cart")->GetTransform()->Position().y, 1, 0.05f);
}

TEST_F(Physics3D, ATriggerHearsItsExitWhenWhatIsInsideGoesAndTheOtherWayRound) {
    for (const char* leaving : {"Ball", "Zone"})
        for (bool destroy : {true, false}) {
            // The loop runs four cases within one test, so the record is emptied by hand before
            // each world.
            g_heard.clear();
            TestApp app;
            app.LoadScene("S", R"({"objects": [
              {"name": "Zone", "components": [{"type": "SphereCollider", "radius": 2, "isTrigger": true},
                                              {"type": "ContactLog"}]},
              {"name": "Ball", "components": [{"type": "Body", "useGravity": false}, {"type": "SphereCollider"},
                                              {"type": "ContactLog"}]}]})");
            // Both objects start at the origin and the ball does not fall, so they overlap from
            // the first step and stay that way until one of them leaves.
            app.StepSeconds(0.2);
            const std::string staying = leaving == std::string("Ball") ? "Zone" : "Ball";
            ASSERT_EQ(Count(staying, "enter"), 1);
            if (destroy)
                Destroy(app.Find(leaving));
            else
                app.Find(leaving)->SetActive(false);
            app.StepSeconds(0.2);
            EXPECT_EQ(Sequence(staying), (std::vector<std::string>{"enter", "inside", "exit"}))
                << leaving << destroy;
            // The side that left must not get an exit, even when it is merely deactivated and its
            // component still exists.
            EXPECT_EQ(Sequence(leaving), (std::vector<std::string>{"enter", "inside"})) << leaving << destroy;
        }
}

namespace {
// Switches the object it touches off from inside the contact call.
class SwitchOffOnTouch : public Component {
protected:
    // Changes the set of active colliders while contact calls are still being delivered, so the
    // delivery must cope with a pair that disappears under it.
    void OnContactBegin(const Contact& c) override { c.Other()->SetActive(false); }
};
TEST_COMPONENT(SwitchOffOnTouch)
} // namespace

TEST_F(Physics3D, AContactCallMaySwitchOffTheOtherSide) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
      {"name": "Ground", "tag": "Ground", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "size": [20, 1, 20]}, {"type": "ContactLog"}]},
      {"name": "Ball", "transform": {"position": [0, 1.5, 0]},
       "components": [{"type": "Body"}, {"type": "SphereCollider"}, {"type": "SwitchOffOnTouch"},
                      {"type": "ContactLog"}]}]})");
    app.StepSeconds(1.5);
    // The ball heard its begin and then the end that switching the ground off caused; the ground heard
    // nothing after it went; the ball fell on.
    EXPECT_EQ(Sequence("Ball"), (std::vector<std::string>{"begin", "end"}));
    // The ground went inactive during the ball's begin call, so the end of that contact goes to
    // the ball alone.
    EXPECT_EQ(Count("Ground", "end"), 0);
    // About a second of free fall follows the touch, which takes the ball far below this limit.
    EXPECT_LT(app.Find("Ball")->GetTransform()->Position().y, -1);
}

TEST_F(Physics3D, ADisplacementWrittenEachFrameMovesAnInterpolatedBodyByExactlyThatMuch) {
    // Game code walks the body by writing its transform, as a character controller does; the body also
    // falls and is drawn between steps. The walk is neither lost nor doubled by the drawing lag.
    TestApp app;
    app.LoadScene("S", R"({"objects": [
      {"name": "Walker", "transform": {"position": [0, 20, 0]},
       "components": [{"type": "Body", "interpolate": true, "drag": 0}, {"type": "SphereCollider"},
                      {"type": "TransformMover", "velocity": [2, 0, 0]}]}]})");
    app.StepSeconds(1.0);
    Body* body = BodyOf(app, "Walker");
    // One frame's walk is 2 / 60, about 0.033, so the tolerance covers one frame that is still
    // waiting and no more.
    EXPECT_NEAR(body->Position().x, 2, 0.04); // one frame's walk may still wait for the next step
    EXPECT_NEAR(app.Find("Walker")->GetTransform()->Position().x, 2, 0.04);
    // The mover writes back the height it read, and that drawn height lags behind the body. Were
    // the written position taken as the body's new place, the fall would be pulled back each
    // frame; left alone, it covers about 4.9 units, to about 15.1.
    EXPECT_LT(body->Position().y, 16); // and it fell meanwhile, under gravity alone
    // The walk is a displacement and must not turn into speed, or the body would go on sliding
    // once the writes stop.
    EXPECT_NEAR(body->Velocity().x, 0, 1e-4);
}

namespace {
// Moves its object up and down by writing the height each frame, as the rippling stepping stones do.
class Bobber : public Component {
public:
    float amplitude = 0.2f;
    float speed = 1.5f; // radians of the wave per second
    void Fields(FieldTable& t) override {
        t.Add("amplitude", amplitude);
        t.Add("speed", speed);
    }

protected:
    void OnUpdate() override {
        // Adds up the phase frame by frame, so a change of speed alters how fast the wave goes on
        // without making the height jump.
        _phase += Time::DeltaTime() * speed;
        Vec3 p = GetTransform()->Position();
        // Sets the height outright and swings around world height 0, so the object's own starting
        // height is replaced. With the default fields the fastest change is 0.2 * 1.5 = 0.3 units
        // per second and the strongest acceleration 0.45, far below gravity.
        GetTransform()->SetPosition({p.x, amplitude * std::sin(_phase), p.z});
    }

private:
    float _phase = 0;
};
TEST_COMPONENT(Bobber)

struct RiderCase {
    const char* name;
    const char* colliders;
};

class OnABobbingPlatform : public PhysicsFixture, public ::testing::WithParamInterface<RiderCase> {};
} // namespace

// The platform sinks slower than the rider can fall, so the rider never leaves it, whatever its shapes.
TEST_P(OnABobbingPlatform, ARestingBodyKeepsItsContactWhileThePlatformSinksAndRises) {
    TestApp app;
    // The stone's top starts at y 0.2, and in each of the three cases the rider's lowest point
    // starts below that, so the contact begins right away and not after a fall.
    app.LoadScene("S", std::string(R"({"objects": [
      {"name": "Stone", "tag": "Ground",
       "components": [{"type": "Body", "isKinematic": true}, {"type": "BoxCollider", "size": [7, 0.4, 5]},
                      {"type": "Bobber"}]},
      {"name": "Rider", "transform": {"position": [0, 0.6, 0]},
       "components": [{"type": "Body", "freezeRotation": {"x": true, "y": true, "z": true}}, )") +
                           GetParam().colliders + R"(, {"type": "ContactLog"}]}]})");
    app.StepSeconds(4); // two and a half waves
    // If the contact broke for even one step, the record would continue with an end and a second
    // begin, and the sequence would no longer be these two entries.
    EXPECT_EQ(Sequence("Rider"), (std::vector<std::string>{"begin", "stay"}));
    EXPECT_GT(app.Find("Rider")->GetTransform()->Position().y, -0.5f); // still on the stone
}

// The cases differ in where the shapes sit relative to the body's origin, which shifts the centre
// of mass. In the last one only the sphere touches the stone: it reaches 0.5 below the origin,
// while the box ends 0.1 above it.
INSTANTIATE_TEST_SUITE_P(
    Physics3D, OnABobbingPlatform,
    ::testing::Values(
        RiderCase{"OneCentredShape", R"({"type": "CapsuleCollider", "radius": 0.32, "height": 1.3})"},
        RiderCase{"ShapeOffCentre",
                  R"({"type": "CapsuleCollider", "center": [0, 0.15, 0], "radius": 0.32, "height": 1.3})"},
        RiderCase{"TwoShapes", R"({"type": "SphereCollider", "center": [0, -0.2, 0], "radius": 0.3},
                                                {"type": "BoxCollider", "center": [0, 0.4, 0], "size": [0.5, 0.6, 0.5]})"}),
    [](const auto& info) { return std::string(info.param.name); });
