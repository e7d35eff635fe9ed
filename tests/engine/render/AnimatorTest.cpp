/*
 * Loads a small scene whose Runner is driven by an animator, with clips and controller written as
 * JSON files just beforehand, and steps it in frames of 0.1 s. The tests set parameters or call
 * Play, then read back the state name, the normalised time and the local y of Body, which shows
 * the pose. A parameter is only stored when set and moves the state on the next step, while Play
 * changes state and pose at once.
 */
#include "support/TestApp.h"

#include "engine/core/Transform.h"
#include "engine/data/Resources.h"
#include "engine/render/Animator.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using testing_support::TestApp;

namespace {

// The parent directories are made first because an output stream does not create them. The stream
// is a temporary, so the file is closed, and its text complete, when the statement ends.
void WriteAnimatorFile(const std::filesystem::path& root, const std::string& path, const std::string& text) {
    std::filesystem::path file = root / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

class AnimatorFixture : public ::testing::Test {
protected:
    // The order matters: the scene names the controller and the controller names the clips, so the
    // root and the files must be in place before the scene is loaded.
    AnimatorFixture() : app(AppOptions{.dt = 0.1}) {
        auto root = app.DataDir() / "resources";
        Resources::AddRoot(root, true);
        // One second long, so its normalised time equals the seconds played.
        WriteAnimatorFile(root, "Animations/Runner/Idle.json",
                          R"({"length": 1, "wrapMode": "Loop", "tracks": [
                          {"path": "Body", "property": "position.y", "curve": [[0, 0], [1, 0]]}]})");
        // The constant 0.1 tells this pose apart from Idle, which holds 0.
        WriteAnimatorFile(root, "Animations/Runner/Run.json",
                          R"({"length": 2, "wrapMode": "Loop", "tracks": [
                          {"path": "Body", "property": "position.y", "curve": [[0, 0.1], [2, 0.1]]}]})");
        // No length is given, so the last key at 0.5 s sets it. The tangents of 2 match the slope
        // between the keys, which makes the curve the straight line y = 2t: y equals the
        // normalised time. Wings has no object in the scene, on purpose.
        WriteAnimatorFile(root, "Animations/Runner/Jump.json",
                          R"({"tracks": [{"path": "Body", "property": "position.y",
                                      "curve": [[0, 0, 2, 2], [0.5, 1, 2, 2]]},
                                     {"path": "Wings", "property": "scale.x", "curve": [[0, 1]]}]})");
        // RUN is listed first, so starting in IDLE proves that defaultState is used. A transition
        // with a boolName and no boolValue waits for true. The last transition has neither
        // condition nor exit time.
        WriteAnimatorFile(root, "Animations/Runner/Controller.json", R"({"type": "AnimatorController",
            "defaultState": "IDLE",
            "states": [{"name": "RUN", "clip": "Animations/Runner/Run", "speed": 2},
                       {"name": "IDLE", "clip": "Animations/Runner/Idle"},
                       {"name": "JUMP", "clip": "Animations/Runner/Jump"}],
            "transitions": [{"from": "Any", "to": "JUMP", "trigger": "Jump"},
                            {"from": "JUMP", "to": "IDLE", "hasExitTime": true, "exitTime": 1},
                            {"from": "IDLE", "to": "RUN", "boolName": "Running"},
                            {"from": "RUN", "to": "IDLE", "boolName": "Running", "boolValue": false},
                            {"from": "IDLE", "to": "RUN"}]})");
        app.LoadScene("S", R"({"objects": [{"name": "Runner",
            "components": [{"type": "Animator", "controller": "Animations/Runner/Controller"}],
            "children": [{"name": "Body"}]}]})");
        animator = app.Find("Runner")->GetComponent<Animator>();
        body = app.Find("Runner")->FindChild("Body")->GetTransform();
    }

    TestApp app;
    // Both pointers refer to components of the loaded scene; the fixture does not own them.
    Animator* animator = nullptr;
    Transform* body = nullptr;
};

} // namespace

TEST_F(AnimatorFixture, StartsInTheDefaultStateAndCountsNormalisedTime) {
    EXPECT_EQ(animator->CurrentStateName(), "IDLE");
    EXPECT_EQ(animator->CurrentStateFullName(), "Base Layer.IDLE");
    // Five frames of 0.1 s are half of the one-second clip.
    app.Step(5);
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-4f);
    app.Step(10); // a looping state runs on past 1
    EXPECT_NEAR(animator->NormalizedTime(), 1.5f, 1e-4f);
    EXPECT_EQ(animator->CurrentStateName(), "IDLE"); // the condition-less transition never fires
}

TEST_F(AnimatorFixture, TriggersAndExitTimesMoveBetweenStates) {
    animator->SetTrigger("Jump");
    EXPECT_TRUE(animator->IsTriggerSet("Jump"));
    // The step that takes the transition enters JUMP at time 0; its own 0.1 s is not added to the
    // new state.
    app.Step();
    EXPECT_TRUE(animator->IsInState("JUMP"));
    EXPECT_TRUE(animator->IsInState("Base Layer.JUMP"));
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0);
    EXPECT_FALSE(animator->IsTriggerSet("Jump")); // used up by the transition
    EXPECT_FLOAT_EQ(body->LocalPosition().y, 0);

    app.Step(2); // 0.2 of 0.5 s
    EXPECT_NEAR(animator->NormalizedTime(), 0.4f, 1e-4f);
    EXPECT_NEAR(body->LocalPosition().y, 0.4f, 1e-3f);
    // Exit time 1 lets the clip finish before IDLE takes over, with no parameter involved.
    EXPECT_TRUE(app.StepUntil([&] { return animator->IsInState("IDLE"); }, 4));
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0);

    // A trigger set and cleared before the next frame does nothing.
    animator->SetTrigger("Jump");
    animator->ResetTrigger("Jump");
    app.Step();
    EXPECT_TRUE(animator->IsInState("IDLE"));
}

TEST_F(AnimatorFixture, BoolsSwitchStatesAndStateSpeedScalesTime) {
    animator->SetBool("Running", true);
    EXPECT_TRUE(animator->GetBool("Running"));
    // A name that was never set reads as false.
    EXPECT_FALSE(animator->GetBool("Unknown"));
    app.Step();
    ASSERT_EQ(animator->CurrentStateName(), "RUN");
    // The pose of the new state is already applied in the step that entered it.
    EXPECT_FLOAT_EQ(body->LocalPosition().y, 0.1f);
    // 0.5 s at speed 2 is 1 s of clip time, and 1 of 2 s gives 0.5.
    app.Step(5); // 0.5 s at speed 2 of a 2 s clip
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-4f);
    animator->SetBool("Running", false);
    app.Step();
    EXPECT_EQ(animator->CurrentStateName(), "IDLE");

    // The controller mentions neither name; values are kept and read back all the same.
    animator->SetFloat("Speed", 2.5f);
    animator->SetInteger("Lane", 3);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 2.5f);
    EXPECT_EQ(animator->GetInteger("Lane"), 3);
}

TEST_F(AnimatorFixture, PlayEntersAStateAtANormalisedTimeOrReportsWhy) {
    // No step follows: the pose is sampled inside Play. Half of the 0.5 s clip is 0.25 s, where y
    // = 2 * 0.25 = 0.5.
    ASSERT_TRUE(animator->Play("Base Layer.JUMP", 0.5f));
    EXPECT_EQ(animator->CurrentStateName(), "JUMP");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.5f);
    EXPECT_NEAR(body->LocalPosition().y, 0.5f, 1e-3f);
    // Playing the current state again starts it over; its missing track is reported only once.
    animator->Play("IDLE");
    animator->Play("JUMP");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0);
    EXPECT_EQ(app.Log().Count("Animator on \"Runner\": the clip \"Jump\" animates \"scale.x\" of \"Wings\", "
                              "which does not exist; that track is skipped."),
              1);

    // A refused Play returns false, fills the optional reason, logs it as a full sentence and
    // leaves the current state alone.
    std::string why;
    EXPECT_FALSE(animator->Play("FLY", 0, &why));
    EXPECT_EQ(why, "the state \"FLY\" does not exist");
    EXPECT_TRUE(app.Log().Contains("Animator on \"Runner\" cannot play: the state \"FLY\" does not exist."));
    EXPECT_EQ(animator->CurrentStateName(), "JUMP");

    // Without a controller the queries still answer, with an empty name, and Play gives a
    // different reason.
    animator->controller = nullptr;
    EXPECT_EQ(animator->CurrentStateName(), "");
    EXPECT_FALSE(animator->Play("IDLE", 0, &why));
    EXPECT_EQ(why, "there is no controller");
}
