#include "support/TestApp.h"
#include "support/TestTypes.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {

class OrderProbe : public Component {
public:
    std::vector<std::string>* order = nullptr; // set by the test after the scene is built
    bool destroyAtEnd = false;

protected:
    void OnStart() override {
        Note("OnStart");
        StartTask(FrameLoop());
        StartTask(EndLoop());
    }
    void OnPhysicsStep() override { Note("OnPhysicsStep"); }
    void OnUpdate() override { Note("OnUpdate"); }
    void OnLateUpdate() override { Note("OnLateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) {
        if (order)
            order->push_back(what);
    }
    Task FrameLoop() {
        while (true) {
            co_await NextFrame();
            Note("task");
        }
    }
    Task EndLoop() {
        while (true) {
            co_await EndOfFrame();
            Note("end-of-frame task");
            if (destroyAtEnd)
                Destroy(Owner());
        }
    }
};
TEST_COMPONENT(OrderProbe)

std::string CommaJoined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

constexpr const char* ProbeScene = R"({"objects": [{"name": "P", "components": [{"type": "OrderProbe"}]}]})";

} // namespace

TEST(FrameOrder, EveryStageRunsInTheDocumentedOrder) {
    std::vector<std::string> names;
    for (FrameStage stage : FrameStages)
        names.emplace_back(FrameStageName(stage));
    EXPECT_EQ(CommaJoined(names),
              "input, time, host messages, web requests, interface pointer, world pointer, "
              "physics step, contacts, start, update, tasks, late update, layout, draw, end of frame, "
              "destroys, scene load");

    std::vector<std::string> order; // outlives the app: the probe writes to it until teardown
    TestApp app(AppOptions{.dt = 0.02});
    app.LoadScene("S", ProbeScene);
    std::vector<std::int64_t> framesSeen; // the frame count in the input stage, then in the time stage
    for (FrameStage stage : FrameStages)
        World::Get().AddHook(stage, [&order, stage] { order.emplace_back(FrameStageName(stage)); });
    World::Get().AddHook(FrameStage::Input, [&] { framesSeen.push_back(Time::FrameCount()); });
    World::Get().AddHook(FrameStage::Time, [&] { framesSeen.push_back(Time::FrameCount()); });
    auto* probe = app.Find("P")->GetComponent<OrderProbe>();
    probe->order = &order;

    app.Step();
    // First frame: the physics step runs before OnStart, so the probe is not stepped yet; its frame task
    // waits for the next frame, its end-of-frame task resumes in this one.
    EXPECT_EQ(CommaJoined(order),
              "input, time, host messages, web requests, interface pointer, world pointer, "
              "physics step, contacts, OnStart, start, OnUpdate, update, tasks, OnLateUpdate, "
              "late update, layout, draw, end-of-frame task, end of frame, destroys, scene load");
    EXPECT_EQ(framesSeen, (std::vector<std::int64_t>{0, 1})); // time advances in its own stage

    order.clear();
    probe->destroyAtEnd = true;
    SceneManager::RequestSceneLoad("S");
    app.Step();
    EXPECT_EQ(CommaJoined(order),
              "input, time, host messages, web requests, interface pointer, world pointer, "
              "OnPhysicsStep, physics step, contacts, start, OnUpdate, update, task, tasks, "
              "OnLateUpdate, late update, layout, draw, end-of-frame task, end of frame, OnDisable, "
              "OnDestroy, destroys, scene load");
}

TEST(FrameOrder, FixedStepsFollowScaledTime) {
    std::vector<std::string> order; // outlives the app: the probe writes to it until teardown
    TestApp app(AppOptions{.dt = 0.05});
    app.LoadScene("S", ProbeScene);
    app.Find("P")->GetComponent<OrderProbe>()->order = &order;
    app.Step();
    auto count = [&order](const char* what) {
        return std::count(order.begin(), order.end(), std::string(what));
    };
    order.clear();
    app.Step(4); // 0.2 s = 10 steps of 0.02 s
    EXPECT_EQ(count("OnPhysicsStep"), 10);
    order.clear();
    Time::SetTimeScale(0);
    app.Step(5);
    EXPECT_EQ(count("OnPhysicsStep"), 0);
    EXPECT_EQ(count("OnUpdate"), 5);
    Time::SetTimeScale(1);
}
