/*
 * Exercises coroutine tasks owned by components: when they first run, what wakes them, and what
 * ends them early. Each test starts tasks on a Host, advances the app by frames of 0.1 s and reads
 * a log or counter that the task writes through a pointer. Those targets are locals of the test,
 * so they must outlive any resumption of the task. A task's life is tied to its owner: disabling,
 * deactivating or destroying the owner ends it, and the scheduler's count shows that nothing is
 * left behind.
 */
#include "support/TestApp.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {

class Host : public Component {};
TEST_COMPONENT(Host)

struct TaskFixture : ::testing::Test {
    TestApp app{AppOptions{.dt = 0.1}};
    Host* host = nullptr;
    void SetUp() override {
        app.LoadScene("S", R"({"objects": [{"name": "H", "components": [{"type": "Host"}]},
                                           {"name": "Other", "components": [{"type": "Host"}]}]})");
        host = app.Find("H")->GetComponent<Host>();
    }
    // The time scale is global, so it is restored even when a test fails while it is 0.
    void TearDown() override { Time::SetTimeScale(1); }
};

Task Steps(std::vector<std::string>* log, double delay) {
    log->push_back("first");
    co_await Delay(delay);
    log->push_back("after delay");
}

} // namespace

TEST_F(TaskFixture, FirstStepRunsInsideStartTask) {
    std::vector<std::string> log;
    host->StartTask(Steps(&log, 1.0));
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST_F(TaskFixture, DelayZeroStillWaitsOneFrame) {
    std::vector<std::string> log;
    host->StartTask(Steps(&log, 0));
    EXPECT_EQ(log.size(), 1u);
    app.Step();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TaskFixture, DelayResumesOnTheFirstFrameAtOrPastTheDeadline) {
    std::vector<std::string> log;
    // 0.25 falls between two frames, so rounding in the summed frame times cannot change which one
    // resumes the task.
    host->StartTask(Steps(&log, 0.25));
    app.Step(2); // 0.2 s
    EXPECT_EQ(log.size(), 1u);
    app.Step(); // 0.3 s
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TaskFixture, TimeScaleZeroStopsScaledWaitsButNotRealOnes) {
    int scaled = 0, real = 0;
    host->StartTask([](int* n) -> Task {
        co_await Delay(0.2);
        ++*n;
    }(&scaled));
    host->StartTask([](int* n) -> Task {
        co_await RealDelay(0.2);
        ++*n;
    }(&real));
    Time::SetTimeScale(0);
    // Five frames make 0.5 s of real time, well past the 0.2 s wait, while scaled time stands
    // still.
    app.Step(5);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1);
    app.Step(3);
    EXPECT_EQ(scaled, 1);
}

TEST_F(TaskFixture, OwnerDisabledMidWaitNeverResumes) {
    std::vector<std::string> log;
    TaskHandle h = host->StartTask(Steps(&log, 0.1));
    host->SetEnabled(false);
    EXPECT_FALSE(h.IsRunning());
    // Disabling ends the task instead of pausing it, so enabling the host again brings nothing
    // back.
    host->SetEnabled(true);
    app.Step(5);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TaskFixture, StartingOnAnInactiveComponentIsRefused) {
    std::vector<std::string> log;
    host->SetEnabled(false);
    TaskHandle h = host->StartTask(Steps(&log, 0));
    EXPECT_FALSE(h.IsRunning());
    // Calling Steps only creates the task; its body runs once StartTask accepts it, so not even
    // "first" is logged.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(app.Log().ContainsSubstring("StartTask on H ignored"));
}

namespace {
// Coroutines take everything as parameters: a lambda's captures would dangle once the lambda is gone.
Task Inner(std::vector<std::string>* l) {
    l->push_back("inner start");
    co_await NextFrame();
    l->push_back("inner end");
}
Task Outer(std::vector<std::string>* l) {
    l->push_back("outer start");
    co_await Inner(l); // nested: runs inside this task
    l->push_back("outer after nested");
}
Task Slow(std::vector<std::string>* l) {
    co_await Delay(0.3);
    l->push_back("other done");
}
// Awaiting a Task runs it as part of this one; awaiting a TaskHandle only waits for a task that
// runs under its own owner.
Task OuterThenWait(std::vector<std::string>* l, TaskHandle other) {
    co_await Outer(l);
    co_await other; // waits for a separately started task
    l->push_back("after other");
}
} // namespace

TEST_F(TaskFixture, AwaitingAnotherTaskAndNestedTasks) {
    std::vector<std::string> log;
    Host* other = app.Find("Other")->GetComponent<Host>();
    TaskHandle longRunning = other->StartTask(Slow(&log));
    host->StartTask(OuterThenWait(&log, longRunning));
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
    app.Step();
    // One frame finishes Inner and carries straight on into Outer, with no extra frame for the
    // return.
    EXPECT_EQ(log.back(), "outer after nested");
    // Four frames in all, 0.4 s, take Slow past its 0.3 s delay and let the waiting task notice.
    app.Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer after nested",
                                             "other done", "after other"}));
}

TEST_F(TaskFixture, StoppingTheOuterTaskDestroysTheNestedOneToo) {
    int reached = 0;
    TaskHandle h = host->StartTask([](int* n) -> Task {
        co_await [](int* m) -> Task {
            co_await Delay(0.1);
            ++*m;
        }(n);
        ++*n;
    }(&reached));
    // Stopped while the inner task is in its delay, so neither increment is reached.
    h.Stop();
    app.Step(5);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(TaskScheduler::Count(), 0u);
}

TEST_F(TaskFixture, ATaskThatDestroysItsOwnOwner) {
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    Ref<SceneObject> owner(host->Owner());
    int after = 0;
    host->StartTask([](Component* self, int* n) -> Task {
        co_await NextFrame();
        Destroy(self->Owner());
        ++*n; // the rest of this step still runs; the object goes at the end of the frame
        co_await NextFrame();
        ++*n;
    }(host, &after));
    app.Step();
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(owner);
    app.Step(2);
    EXPECT_EQ(after, 1);
}

TEST_F(TaskFixture, ATaskThatDeactivatesItsOwnObjectStopsAtItsNextWait) {
    int after = 0;
    host->StartTask([](Component* self, int* n) -> Task {
        co_await NextFrame();
        // As with Destroy, the current step runs on to its next wait, so the first increment
        // counts and the second does not.
        self->Owner()->SetActive(false);
        ++*n;
        co_await NextFrame();
        ++*n;
    }(host, &after));
    app.Step(3);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(TaskScheduler::Count(), 0u);
}

TEST_F(TaskFixture, UntilIsCheckedAtOnceThenEachFrame) {
    bool flag = false;
    int resumed = 0;
    host->StartTask([](bool* f, int* n) -> Task {
        co_await Until([f] { return *f; });
        ++*n;
    }(&flag, &resumed));
    // The flag is still false at the first check and on both frames, so the task stays suspended.
    app.Step(2);
    EXPECT_EQ(resumed, 0);
    flag = true;
    app.Step();
    EXPECT_EQ(resumed, 1);
}
