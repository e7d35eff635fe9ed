#include "support/TestApp.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {

std::vector<std::string> g_order;

class OrderProbe : public Component {
public:
    bool destroyAtEnd = false;

protected:
    void OnStart() override {
        g_order.push_back("start");
        StartTask(FrameLoop());
        StartTask(EndLoop());
    }
    void OnPhysicsStep() override { g_order.push_back("physics"); }
    void OnUpdate() override { g_order.push_back("update"); }
    void OnLateUpdate() override { g_order.push_back("late"); }
    void OnDisable() override { g_order.push_back("disable"); }
    void OnDestroy() override { g_order.push_back("destroy"); }

private:
    Task FrameLoop() {
        while (true) {
            co_await NextFrame();
            g_order.push_back("task");
        }
    }
    Task EndLoop() {
        while (true) {
            co_await EndOfFrame();
            g_order.push_back("endOfFrame");
            if (destroyAtEnd)
                Destroy(Owner());
        }
    }
};
ENGINE_COMPONENT(OrderProbe)

} // namespace

TEST(FrameOrder, PhasesRunInTheDocumentedOrder) {
    TestApp app(AppOptions{.dt = 0.02});
    app.LoadScene("S", R"({"objects": [{"name": "P", "components": [{"type": "OrderProbe"}]}]})");
    World::Get().AddHook(FramePhase::Input, [] { g_order.push_back("input"); });
    World::Get().AddHook(FramePhase::AfterPhysics, [] { g_order.push_back("contacts"); });
    World::Get().AddHook(FramePhase::Draw, [] { g_order.push_back("draw"); });
    g_order.clear();
    app.Step();
    // First frame: the physics step runs before OnStart, so the probe is not stepped yet.
    EXPECT_EQ(g_order, (std::vector<std::string>{"input", "contacts", "start", "update", "late", "draw",
                                                 "endOfFrame"}));
    g_order.clear();
    app.Find("P")->GetComponent<OrderProbe>()->destroyAtEnd = true;
    World::Get().RequestSceneLoad("S");
    app.Step();
    EXPECT_EQ(g_order, (std::vector<std::string>{"input", "physics", "contacts", "update", "task", "late",
                                                 "draw", "endOfFrame", "disable", "destroy"}));
}

TEST(FrameOrder, FixedStepsFollowScaledTime) {
    TestApp app(AppOptions{.dt = 0.05});
    app.LoadScene("S", R"({"objects": [{"name": "P", "components": [{"type": "OrderProbe"}]}]})");
    app.Step();
    auto count = [] { return std::count(g_order.begin(), g_order.end(), std::string("physics")); };
    g_order.clear();
    app.Step(4); // 0.2 s = 10 steps of 0.02 s
    EXPECT_EQ(count(), 10);
    g_order.clear();
    Time::SetTimeScale(0);
    app.Step(5);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(std::count(g_order.begin(), g_order.end(), std::string("update")), 5);
    Time::SetTimeScale(1);
}
