/*
 * Pins down the order of work inside one frame. Hooks on every stage and a probe component write
 * into one list, which is joined into a single string and compared with the expected sequence.
 * Later tests vary one thing at a time: the number of physics steps, the ways a component can be
 * declared or made, and switching a component during an update. Components must have started
 * before their settled frames can be compared, so these later tests step once before they measure.
 */
#include "support/TestApp.h"
#include "support/TestTypes.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/data/Template.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestApp;

namespace {

// Notes each callback it gets, plus the resumes of two endless tasks begun in OnStart, so that
// callbacks and tasks show up in the same list as the stage hooks.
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
        // A probe without a list stays silent, as does the one built when the scene is loaded
        // again during the test.
        if (order)
            order->push_back(what);
    }
    Task FrameLoop() {
        while (true) {
            // The wait comes first, so a note stands for a resume and not for the start of the
            // task.
            co_await NextFrame();
            Note("task");
        }
    }
    Task EndLoop() {
        while (true) {
            co_await EndOfFrame();
            Note("end-of-frame task");
            // Asked at the end of the frame, still ahead of the destroys stage, so the owner goes
            // in this same frame.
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
    // A hook runs after its stage's own work, so each stage name closes the group of calls made in
    // it: OnStart is noted before start.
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
    // The probe is started now, so it gets its physics step and its frame task resumes. Its
    // destroy is carried out before the scene load, which is why OnDisable and OnDestroy precede
    // both stage names; the probe of the newly loaded scene has no list and adds nothing.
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
    // Starts the probe; a component gets no physics step before its OnStart, so this frame would
    // spoil the count.
    app.Step();
    auto count = [&order](const char* what) {
        return std::count(order.begin(), order.end(), std::string(what));
    };
    order.clear();
    app.Step(4); // 0.2 s = 10 steps of 0.02 s
    EXPECT_EQ(count("OnPhysicsStep"), 10);
    order.clear();
    // With no scaled time passing no physics step comes due, but updates still come once per
    // frame.
    Time::SetTimeScale(0);
    app.Step(5);
    EXPECT_EQ(count("OnPhysicsStep"), 0);
    EXPECT_EQ(count("OnUpdate"), 5);
    Time::SetTimeScale(1);
}

namespace {

// Kinds that declare their per-frame calls in every way a component can: each call notes its kind.
std::vector<std::string>& CallNotes() {
    // Shared between tests, so a test clears it right before the frame it compares.
    static std::vector<std::string> notes;
    return notes;
}
class PrivateCalls : public Component {
    void OnUpdate() override { CallNotes().push_back("private update"); }
    void OnPhysicsStep() override { CallNotes().push_back("private step"); }
    void OnLateUpdate() override { CallNotes().push_back("private late"); }
};
TEST_COMPONENT(PrivateCalls)
class PublicUpdate : public Component {
public:
    void OnUpdate() override { CallNotes().push_back("public update"); }
};
TEST_COMPONENT(PublicUpdate)
class InheritedUpdate : public PublicUpdate {}; // the call comes from the base between
TEST_COMPONENT(InheritedUpdate)
class NoFrameCalls : public Component {};
TEST_COMPONENT(NoFrameCalls)

// Switches `target` on or off in its own update.
class Switcher : public Component {
public:
    Component* target = nullptr;
    bool enable = false;

protected:
    void OnUpdate() override {
        CallNotes().push_back(Name() + " update");
        if (target)
            target->SetEnabled(enable);
    }
};
TEST_COMPONENT(Switcher)

} // namespace

TEST(FrameOrder, EveryWayOfDeclaringOrMakingAComponentGetsItsFrameCalls) {
    TestApp app(AppOptions{.dt = 0.02});
    app.LoadScene("S", R"({"objects": [{"name": "Loaded", "components": [
        {"type": "PrivateCalls"}, {"type": "InheritedUpdate"}, {"type": "NoFrameCalls"}]}]})");
    SceneObject* added = World::Get().CreateObject("Added");
    added->AddComponent<PrivateCalls>();
    added->AddComponentByName("PublicUpdate");
    added->AddComponent(std::make_unique<PrivateCalls>()); // made without NewComponent
    auto blueprint = Template::FromText(R"({"name": "T", "components": [{"type": "InheritedUpdate"}]})", "T");
    ASSERT_TRUE(blueprint);
    Instantiate(blueprint);
    app.Step(); // every one starts
    CallNotes().clear();
    app.Step();
    // Three PrivateCalls exist, one loaded and two added, giving three steps and three late calls.
    // Updates go object by object in component order: Loaded gives private, public; Added gives
    // private, public, private; the template copy gives public. NoFrameCalls adds nothing.
    EXPECT_EQ(CommaJoined(CallNotes()),
              "private step, private step, private step, private update, public update, private update, "
              "public update, private update, public update, private late, private late, private late");
}

TEST(FrameOrder, AComponentSwitchedInAnUpdateRunsAsItsPlaceInTheFrameSays) {
    TestApp app;
    app.LoadScene("S", R"({"objects": [
        {"name": "Early", "components": [{"type": "Switcher"}]},
        {"name": "Switch", "components": [{"type": "Switcher"}]},
        {"name": "Late", "components": [{"type": "Switcher"}]}]})");
    auto* early = app.Find("Early")->GetComponent<Switcher>();
    auto* switcher = app.Find("Switch")->GetComponent<Switcher>();
    auto* late = app.Find("Late")->GetComponent<Switcher>();
    app.Step(); // all three start
    struct Case {
        Switcher* target;
        bool enable;
        const char* frame; // the updates of the frame in which `Switch` switches `target`
        const char* next;  // and of the frame after
    };
    // Each case starts from the state the one before left. Late's turn comes after Switch, so a
    // change to it counts in the same frame. Early has had its turn already: switched off, it
    // still shows in this frame and is missing in the next; switched on, it first shows in the
    // next.
    const Case cases[] = {
        {late, false, "Early update, Switch update", "Early update, Switch update"},
        {late, true, "Early update, Switch update, Late update", "Early update, Switch update, Late update"},
        {early, false, "Early update, Switch update, Late update", "Switch update, Late update"},
        {early, true, "Switch update, Late update", "Early update, Switch update, Late update"},
    };
    for (const Case& c : cases) {
        switcher->target = c.target;
        switcher->enable = c.enable;
        CallNotes().clear();
        app.Step();
        EXPECT_EQ(CommaJoined(CallNotes()), c.frame) << c.target->Name() << " " << c.enable;
        // The next frame only observes; without this the switch would be applied again.
        switcher->target = nullptr;
        CallNotes().clear();
        app.Step();
        EXPECT_EQ(CommaJoined(CallNotes()), c.next) << c.target->Name() << " " << c.enable;
    }
}
