/*
 * Checks the tween helpers: the easing curves, the frame on which a tween writes its end, delays,
 * rounded number reports and cancellation. A tween runs as a task on a host component and changes
 * a separate target. It takes its first step inside the starting call and later ones as the app
 * steps. Fixed frame lengths make each position and report predictable, and callbacks record when
 * a task completes.
 */
#include "support/TestApp.h"

#include "engine/core/World.h"
#include "puzzle/core/SimpleAnimation.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;
using Tessary::SimpleAnimation;
using Tessary::SimpleEase;
using testing_support::TestApp;

namespace {

// An empty component, needed only as the owner that tasks run on. The registered name is what the
// scene JSON below uses to create it.
class TweenHost : public Component {};
TEST_COMPONENT_NAMED(TweenHost, "PuzzleTweenHost")

// dt 0.1 keeps frame counts readable: a 0.25 s tween steps at 0.1, 0.2, 0.3 and ends on the next frame.
struct TweenFixture : ::testing::Test {
    TestApp app{AppOptions{.dt = 0.1}};
    TweenHost* host = nullptr;
    Transform* target = nullptr;
    void SetUp() override {
        app.LoadScene("Tween", R"({"objects": [{"name": "Host", "components": [{"type": "PuzzleTweenHost"}]},
                                               {"name": "Target"}]})");
        host = app.Find("Host")->GetComponent<TweenHost>();
        target = app.Find("Target")->GetTransform();
        app.Step(); // tasks start inside a frame in the game: this frame's delta is one step
    }
};

} // namespace

// The input is not clamped, so -0.5 and 1.7 come back unchanged, and values outside the enum fall
// back to the linear result.
TEST(SimpleEaseCurves, LinearAndUnknownEasesReturnT) {
    for (float t : {-0.5f, 0.f, 0.3f, 1.f, 1.7f}) {
        EXPECT_EQ(SimpleAnimation::EvaluateEase(SimpleEase::Linear, t), t);
        EXPECT_EQ(SimpleAnimation::EvaluateEase(static_cast<SimpleEase>(7), t), t);
        EXPECT_EQ(SimpleAnimation::EvaluateEase(static_cast<SimpleEase>(-1), t), t);
    }
}

TEST(SimpleEaseCurves, KnownPoints) {
    struct Case {
        SimpleEase ease;
        float t;
        float expected;
    };
    // Values worked out from the curve formulas: OutQuad at 0.5 is 1 - 0.5 x 0.5 = 0.75 and
    // OutCubic is 1 - 0.125 = 0.875. The two middle OutBounce points, 6/11 and 9/11, are the low
    // points between bounces.
    const Case cases[] = {
        {SimpleEase::OutQuad, 0.5f, 0.75f},
        {SimpleEase::InQuad, 0.5f, 0.25f},
        {SimpleEase::OutCubic, 0.5f, 0.875f},
        {SimpleEase::OutBounce, 0.f, 0.f},
        {SimpleEase::OutBounce, 0.54545456f, 0.75f},
        {SimpleEase::OutBounce, 0.8181818f, 0.9375f},
        {SimpleEase::OutBounce, 1.f, 1.f},
        {SimpleEase::OutBack, 0.5f, 1.0876975f},
        {SimpleEase::OutBack, 1.f, 1.f},
        {SimpleEase::InBack, 0.f, 0.f},
        {SimpleEase::InBack, 1.f, 1.f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SimpleAnimation::EvaluateEase(c.ease, c.t), c.expected, 1e-5f)
            << static_cast<int>(c.ease) << " at " << c.t;
    // The curves themselves do leave the range 0 to 1; holding a move between its ends is the job
    // of the tween, tested further down.
    EXPECT_GT(SimpleAnimation::EvaluateEase(SimpleEase::OutBack, 0.5f), 1.f);
    EXPECT_LT(SimpleAnimation::EvaluateEase(SimpleEase::InBack, 0.2f), 0.f);
}

// Zero and negative durations take the same path: the end value is written and the callback has
// run by the time the call returns, with no frame stepped.
TEST_F(TweenFixture, ADurationOfZeroFinishesBeforeTheStartingCallReturns) {
    bool done = false;
    SimpleAnimation::MoveToLocalPosition(host, target, Vec3(0), Vec3(3, 4, 5), 0.f, SimpleEase::OutQuad,
                                         [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(target->LocalPosition(), Vec3(3, 4, 5));

    done = false;
    SimpleAnimation::ScaleTransform(host, target, Vec3(1), Vec3(2), -1.f, SimpleEase::Linear,
                                    [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(target->LocalScale(), Vec3(2));
}

TEST_F(TweenFixture, TheEndIsWrittenExactlyOnTheFirstFrameAtOrPastTheDuration) {
    // The callback captures the loop counter by reference, so it records the frame in which it
    // ran. The starting call covers 0.1 s, frames 1 and 2 reach 0.2 and 0.3 s, and frame 3
    // completes.
    int completedAtFrame = -1;
    int frame = 0;
    SimpleAnimation::MoveToLocalPosition(host, target, Vec3(0.1f), Vec3(0.7f), 0.25f, SimpleEase::OutQuad,
                                         [&] { completedAtFrame = frame; });
    EXPECT_NEAR(target->LocalPosition().x, 0.1f + 0.6f * 0.64f, 1e-5f); // first step at once: p = 0.4
    for (frame = 1; frame <= 4 && completedAtFrame < 0; ++frame)
        app.Step();
    EXPECT_EQ(completedAtFrame, 3);
    EXPECT_EQ(target->LocalPosition(), Vec3(0.7f));
}

TEST_F(TweenFixture, OvershootingEasesNeverCarryAMovePastItsEnds) {
    std::vector<float> outBack, inBack;
    SimpleAnimation::MoveToLocalPosition(host, target, Vec3(0), Vec3(10, 0, 0), 1.f, SimpleEase::OutBack);
    for (int i = 0; i < 12; ++i) {
        // Sampled before stepping, so the first sample is the step taken inside the starting call.
        // Unclamped, OutBack at half time would put x near 10.88.
        outBack.push_back(target->LocalPosition().x);
        app.Step();
    }
    for (float x : outBack)
        EXPECT_LE(x, 10.f);
    EXPECT_EQ(outBack.back(), 10.f);

    // The first move has finished by now, so the two do not compete for the target. InBack stays
    // below zero until about 0.63 of the duration, well past the four samples taken here.
    SimpleAnimation::MoveToLocalPosition(host, target, Vec3(5, 0, 0), Vec3(10, 0, 0), 1.f,
                                         SimpleEase::InBack);
    for (int i = 0; i < 4; ++i) {
        inBack.push_back(target->LocalPosition().x);
        app.Step();
    }
    for (float x : inBack) // the dip below the start is cut off: the first 0.4 s stay at 5
        EXPECT_EQ(x, 5.f);
}

TEST_F(TweenFixture, ADelayedCallWithDelayZeroRunsOnTheNextFrame) {
    int calls = 0;
    // Unlike a tween of zero duration, this never runs inside the starting call. The extra three
    // frames show that it does not repeat.
    SimpleAnimation::DelayedCall(host, 0.f, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    app.Step();
    EXPECT_EQ(calls, 1);
    app.Step(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenFixture, AnimateValueReportsWholeNumbersEndsOnTheTargetThenCompletes) {
    std::vector<float> reports;
    bool completedAfterFive = false;
    // The order is checked inside the completion callback: the exact target must already have been
    // reported when it runs.
    SimpleAnimation::AnimateValue(
        host, 0.f, 5.f, 0.5f, [&](float v) { reports.push_back(v); }, SimpleEase::Linear,
        [&] { completedAfterFive = !reports.empty() && reports.back() == 5.f; });
    app.Step(8);
    ASSERT_FALSE(reports.empty());
    for (float v : reports)
        EXPECT_EQ(v, std::round(v));
    // Linear at 0.1 s steps: 1, 2, 3, 4, 5 and the exact end; 2.5-style halves would go to even.
    EXPECT_EQ(reports, (std::vector<float>{1, 2, 3, 4, 5, 5}));
    EXPECT_TRUE(completedAfterFive);
}

TEST(SimpleAnimationValues, AnimateValueRoundsHalvesToEven) {
    // Steps of 0.125 s make every in-between value exact: 0.5, 1.5, 2.5 and 3.5 are true halves.
    TestApp app{AppOptions{.dt = 0.125}};
    app.LoadScene("Halves",
                  R"({"objects": [{"name": "Host", "components": [{"type": "PuzzleTweenHost"}]}]})");
    auto* host = app.Find("Host")->GetComponent<TweenHost>();
    app.Step();
    std::vector<float> reports;
    SimpleAnimation::AnimateValue(
        host, 0.f, 4.f, 1.f, [&](float v) { reports.push_back(v); }, SimpleEase::Linear);
    app.Step(10);
    // The raw values 0.5, 1, 1.5, 2, 2.5, 3, 3.5 and 4 round to the first eight reports, and the
    // exact end adds the last 4. Rounding halves away from zero would turn 0.5 into 1 and 2.5 into
    // 3.
    EXPECT_EQ(reports, (std::vector<float>{0, 1, 2, 2, 2, 3, 4, 4, 4}));
}

TEST_F(TweenFixture, ADelayedTweenReadsItsFromValueWhenTheDelayEnds) {
    // Another tween moves the target meanwhile; the delayed one starts from wherever it then stands.
    SimpleAnimation::MoveToLocalPosition(host, target, Vec3(0), Vec3(1, 0, 0), 0.f, SimpleEase::Linear);
    bool done = false;
    // Here 0.2 is the duration and 0.25 the delay, so the wait outlasts the 0.2 s move started
    // next.
    SimpleAnimation::DelayedMoveToLocalPosition(host, target, Vec3(3, 0, 0), 0.2f, SimpleEase::Linear, 0.25f,
                                                [&] { done = true; });
    SimpleAnimation::MoveToLocalPosition(host, target, Vec3(1, 0, 0), Vec3(2, 0, 0), 0.2f,
                                         SimpleEase::Linear);
    app.Step(2); // 0.2 s: the other tween has landed at 2, the delay still runs
    EXPECT_FLOAT_EQ(target->LocalPosition().x, 2.f);
    app.Step(); // 0.3 s: the delay ends; from = 2, first step p = 0.5
    // Halfway from 2 to 3. A start value captured at the call, when x was 1, would give 2 here
    // instead.
    EXPECT_FLOAT_EQ(target->LocalPosition().x, 2.5f);
    app.Step(3);
    EXPECT_TRUE(done);
    EXPECT_EQ(target->LocalPosition().x, 3.f);
}

TEST_F(TweenFixture, TasksStopWithoutCompletingWhenTheOwnerIsDeactivatedOrTheTargetIsGone) {
    bool ownerDone = false, targetDone = false;
    SimpleAnimation::MoveToLocalPosition(host, target, Vec3(0), Vec3(1), 0.5f, SimpleEase::Linear,
                                         [&] { ownerDone = true; });
    // Ten frames are 1 s, twice the duration, so a task that was still running would have
    // completed.
    host->Owner()->SetActive(false);
    app.Step(10);
    EXPECT_FALSE(ownerDone);

    // The owner is active again for the second half, so only the destroyed target can stop that
    // task.
    host->Owner()->SetActive(true);
    SimpleAnimation::MoveToLocalPosition(host, target, Vec3(0), Vec3(1), 0.5f, SimpleEase::Linear,
                                         [&] { targetDone = true; });
    engine::Destroy(target->Owner());
    app.Step(10);
    EXPECT_FALSE(targetDone);
}
