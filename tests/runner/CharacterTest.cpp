// The runner's shipped body templates, clips, controllers and wings (assets/resources/Runner/), headless:
// every outfit builds with the joints the game looks up, the states move the limbs as the clips say,
// triggers and names both switch states, and every wing hangs from the body's mount.
#include "support/TestApp.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/render/AnimationPlayer.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshView.h"
#include "runner/player/WingMount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace engine;
using testing_support::TestApp;

namespace {

const std::vector<std::string> Joints{"Body",
                                      "Body/Hips",
                                      "Body/Hips/Spine",
                                      "Body/Hips/Spine/Chest",
                                      "Body/Hips/Spine/Head",
                                      "Body/Hips/Spine/LeftArm",
                                      "Body/Hips/Spine/LeftArm/LeftForearm",
                                      "Body/Hips/Spine/RightArm",
                                      "Body/Hips/Spine/RightArm/RightForearm",
                                      "Body/Hips/Spine/Back_skart1",
                                      "Body/Hips/LeftLeg",
                                      "Body/Hips/LeftLeg/LeftShin",
                                      "Body/Hips/RightLeg",
                                      "Body/Hips/RightLeg/RightShin"};
const std::vector<std::string> States{"IDLE", "RUN", "JUMP", "FLY"};

struct CharacterFixture : ::testing::Test {
    TestApp app;
    void SetUp() override { app.LoadScene("Stage", R"({"objects": []})"); }

    SceneObject* Body(int outfit) {
        return Instantiate(Resources::Load<Template>("Runner/Outfits/Outfit" + std::to_string(outfit)));
    }
    void ExpectNoComplaint() {
        for (auto& e : app.Log().Entries())
            EXPECT_EQ(e.level, LogLevel::Info) << e.line;
    }
};

// A point of `part` (its pivot) in the body's own space: x right, y up, z forward.
Vec3 InBody(SceneObject* body, const std::string& part) {
    SceneObject* o = body->FindChild(part);
    EXPECT_NE(o, nullptr) << part;
    return o ? body->GetTransform()->InverseTransformPoint(o->GetTransform()->Position()) : Vec3(0);
}

const std::string LeftFoot = "Body/Hips/LeftLeg/LeftShin/LeftFoot";
const std::string RightFoot = "Body/Hips/RightLeg/RightShin/RightFoot";
const std::string LeftHand = "Body/Hips/Spine/LeftArm/LeftForearm/LeftHand";
const std::string RightHand = "Body/Hips/Spine/RightArm/RightForearm/RightHand";

TEST_F(CharacterFixture, EveryOutfitBuildsWithTheJointsAndStatesTheGameUses) {
    auto outfits = Resources::List("Runner/Outfits", {".json"});
    ASSERT_GE(outfits.size(), 4u) << "the wardrobe needs at least four outfits";
    for (int i = 0; i < static_cast<int>(outfits.size()); ++i) {
        SCOPED_TRACE("outfit " + std::to_string(i));
        SceneObject* body = Body(i);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->Name(), "Runner");
        for (auto& joint : Joints)
            EXPECT_NE(body->FindChild(joint), nullptr) << joint;
        EXPECT_EQ(runner::FindWingMount(body), body->FindChild("Body/Hips/Spine/Back_skart1"));

        auto* animator = body->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->CurrentStateFullName(), "Base Layer.IDLE");
        // Every track of every state finds its joint: playing them logs nothing.
        for (auto& state : States) {
            EXPECT_TRUE(animator->Play(state)) << state;
            animator->Advance(0.25f);
        }
        animator->Play("IDLE");
        // The soles touch the ground 0.5 below the root, whatever the proportions.
        float lowest = 1e9f;
        for (auto* view : body->GetComponentsInChildren<MeshView>())
            lowest = std::min(lowest, view->WorldBounds().Min().y - body->GetTransform()->Position().y);
        EXPECT_NEAR(lowest, -0.5f, 0.03f);
    }
    ExpectNoComplaint();
}

TEST_F(CharacterFixture, StatesPlayedByNameMoveTheLimbsAsTheClipsSay) {
    SceneObject* body = Body(0);
    auto* animator = body->GetComponent<Animator>();
    Vec3 restFoot = InBody(body, LeftFoot);
    Vec3 restHand = InBody(body, LeftHand);

    // Idle breathes: the chest swells and sinks.
    Transform* chest = body->FindChild("Body/Hips/Spine/Chest")->GetTransform();
    animator->Advance(0.6f);
    float inhale = chest->LocalScale().z;
    animator->Advance(1.2f);
    EXPECT_GT(inhale - chest->LocalScale().z, 0.05f);

    // A running stride: left foot ahead at a quarter of the cycle, the right one at three quarters.
    ASSERT_TRUE(animator->Play("RUN"));
    Transform* leftLeg = body->FindChild("Body/Hips/LeftLeg")->GetTransform();
    animator->Advance(0.15f);
    Quat leftStride = leftLeg->LocalRotation();
    EXPECT_GT(InBody(body, LeftFoot).z - InBody(body, RightFoot).z, 0.2f);
    animator->Advance(0.3f);
    EXPECT_GT(InBody(body, RightFoot).z - InBody(body, LeftFoot).z, 0.2f);
    EXPECT_GT(AngleBetween(leftStride, leftLeg->LocalRotation()), 60.f);
    animator->Advance(0.6f); // one more cycle: the same pose again
    EXPECT_GT(InBody(body, RightFoot).z - InBody(body, LeftFoot).z, 0.2f);

    // The jump, played the way the controller names it, tucks the knees and holds the tuck.
    ASSERT_TRUE(animator->Play("Base Layer.JUMP"));
    animator->Advance(0.5f);
    EXPECT_GT(InBody(body, LeftFoot).y - restFoot.y, 0.15f);
    animator->Advance(2.f);
    EXPECT_TRUE(animator->IsInState("JUMP"));
    EXPECT_GE(animator->NormalizedTime(), 1.f);
    EXPECT_GT(InBody(body, LeftFoot).y - restFoot.y, 0.15f);

    // Flying spreads the arms: the hands are far out to the sides, level with the shoulders.
    ASSERT_TRUE(animator->Play("FLY"));
    animator->Advance(0.3f);
    EXPECT_LT(InBody(body, LeftHand).x, restHand.x - 0.2f);
    EXPECT_GT(InBody(body, RightHand).x, -restHand.x + 0.2f);
    EXPECT_GT(InBody(body, LeftHand).y, restHand.y + 0.2f);

    // Back to idle: every joint the other clips turned is back near its rest pose.
    ASSERT_TRUE(animator->Play("IDLE"));
    EXPECT_NEAR(glm::distance(InBody(body, LeftFoot), restFoot), 0.f, 0.01f);
    EXPECT_NEAR(glm::distance(InBody(body, LeftHand), restHand), 0.f, 0.01f);
    ExpectNoComplaint();
}

TEST_F(CharacterFixture, TriggersSwitchStatesAndOnlyThePedestrianLandsByItself) {
    SceneObject* body = Body(1);
    auto* animator = body->GetComponent<Animator>();
    struct Step {
        const char* trigger;
        const char* state;
    };
    for (Step step : {Step{"Run", "RUN"}, Step{"Jump", "JUMP"}, Step{"Fly", "FLY"}, Step{"Idle", "IDLE"}}) {
        animator->SetTrigger(step.trigger);
        animator->Advance(0.05f);
        EXPECT_EQ(animator->CurrentStateName(), step.state) << step.trigger;
        animator->Advance(3.f); // nothing leaves the state by itself
        EXPECT_EQ(animator->CurrentStateName(), step.state) << step.trigger;
    }

    animator->controller = Resources::Load<AnimatorController>("Runner/Animations/Pedestrian");
    animator->Advance(0.05f);
    EXPECT_EQ(animator->CurrentStateName(), "RUN");
    animator->SetTrigger("Jump");
    animator->Advance(0.05f);
    EXPECT_EQ(animator->CurrentStateName(), "JUMP");
    animator->Advance(0.5f);
    EXPECT_EQ(animator->CurrentStateName(), "RUN");
    ExpectNoComplaint();
}

TEST_F(CharacterFixture, EveryWingHangsFromTheMountBehindTheBackAndBeats) {
    auto wings = Resources::List("Runner/Wings", {".json"});
    ASSERT_GE(wings.size(), 3u) << "the wardrobe needs at least three wings";
    for (int i = 0; i < static_cast<int>(wings.size()); ++i) {
        SCOPED_TRACE("wing " + std::to_string(i));
        SceneObject* body = Body(i % 4);
        SceneObject* mount = runner::FindWingMount(body);
        auto wing = Resources::Load<Template>("Runner/Wings/Wing" + std::to_string(i));
        SceneObject* worn = runner::AttachWing(body, wing, i);
        ASSERT_NE(worn, nullptr);
        EXPECT_EQ(worn->Parent(), mount);
        runner::WingPlacement place = runner::WingPlacementFor(i, true);
        EXPECT_NEAR(glm::distance(worn->GetTransform()->LocalPosition(), place.position), 0.f, 1e-5f);
        EXPECT_LT(AngleBetween(worn->GetTransform()->LocalRotation(), EulerToQuat(place.rotation)), 0.01f);

        // Worn, the wing spreads to both sides behind the torso and reaches above the shoulders.
        Transform* root = body->GetTransform();
        float left = 1e9f, right = -1e9f, top = -1e9f, front = -1e9f;
        for (auto* view : worn->GetComponentsInChildren<MeshView>()) {
            Bounds b = view->WorldBounds();
            Vec3 lo = root->InverseTransformPoint(b.Min()), hi = root->InverseTransformPoint(b.Max());
            left = std::min({left, lo.x, hi.x});
            right = std::max({right, lo.x, hi.x});
            top = std::max({top, lo.y, hi.y});
            front = std::max({front, lo.z, hi.z});
        }
        Vec3 shoulder = InBody(body, "Body/Hips/Spine/RightArm");
        EXPECT_LT(left, -0.35f);
        EXPECT_GT(right, 0.35f);
        EXPECT_GT(top, shoulder.y + 0.1f);
        EXPECT_LT(front, InBody(body, "Body/Hips/Spine").z);

        // The wing's own player beats it.
        Transform* half = worn->FindChild("LeftWing")->GetTransform();
        Quat before = half->LocalRotation();
        app.StepSeconds(0.15); // not a whole or half beat of either clip
        EXPECT_GT(AngleBetween(before, half->LocalRotation()), 5.f);
        ASSERT_NE(worn->GetComponent<AnimationPlayer>(), nullptr);
    }

    // A body without the mount carries the wing itself.
    app.LoadScene("Bare", R"({"objects": [{"name": "Player"}]})");
    SceneObject* bare = app.Find("Player");
    SceneObject* worn = runner::AttachWing(bare, Resources::Load<Template>("Runner/Wings/Wing0"), 0);
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->Parent(), bare);
    EXPECT_NEAR(glm::distance(worn->GetTransform()->LocalPosition(), Vec3(0, 0.5f, -0.1f)), 0.f, 1e-5f);
    EXPECT_EQ(runner::AttachWing(bare, nullptr, 0), nullptr);
    ExpectNoComplaint();
}

TEST_F(CharacterFixture, TheDemoSceneShowsEveryOutfitInItsState) {
    ASSERT_TRUE(app.LoadShippedScene("CharacterDemo"));
    app.StepSeconds(0.5);
    struct Expected {
        const char* name;
        const char* state;
        bool winged;
    };
    for (Expected e : {Expected{"Sprinter", "RUN", true}, Expected{"Explorer", "JUMP", false},
                       Expected{"Spiky", "IDLE", false}, Expected{"Robot", "FLY", true},
                       Expected{"Blossom", "IDLE", true}}) {
        SceneObject* body = app.Find(e.name);
        ASSERT_NE(body, nullptr) << e.name;
        EXPECT_EQ(body->GetComponent<Animator>()->CurrentStateName(), e.state) << e.name;
        EXPECT_EQ(runner::FindWingMount(body)->Children().size(), e.winged ? 1u : 0u) << e.name;
    }
    app.StepSeconds(1.2); // the last one goes on to its next state
    EXPECT_EQ(app.Find("Blossom")->GetComponent<Animator>()->CurrentStateName(), "RUN");
    ExpectNoComplaint();
}

} // namespace
