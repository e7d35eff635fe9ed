// The frame order, in one place. Components and modules rely on it; the tests pin it down.
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

// The list runs in the enum's order, so a stage's value is its place in the frame.
static_assert([] {
    for (std::size_t i = 0; i < FrameStages.size(); ++i)
        if (static_cast<std::size_t>(FrameStages[i]) != i)
            return false;
    return true;
}());

std::string_view FrameStageName(FrameStage stage) {
    switch (stage) {
    case FrameStage::Input:
        return "input";
    case FrameStage::HostMessages:
        return "host messages";
    case FrameStage::WebRequests:
        return "web requests";
    case FrameStage::InterfacePointer:
        return "interface pointer";
    case FrameStage::WorldPointer:
        return "world pointer";
    case FrameStage::Time:
        return "time";
    case FrameStage::PhysicsStep:
        return "physics step";
    case FrameStage::AfterPhysics:
        return "contacts";
    case FrameStage::Start:
        return "start";
    case FrameStage::Update:
        return "update";
    case FrameStage::Tasks:
        return "tasks";
    case FrameStage::LateUpdate:
        return "late update";
    case FrameStage::Layout:
        return "layout";
    case FrameStage::Draw:
        return "draw";
    case FrameStage::EndOfFrame:
        return "end of frame";
    case FrameStage::Destroys:
        return "destroys";
    case FrameStage::SceneLoad:
        return "scene load";
    }
    return "";
}

void World::RunStarts() {
    // Components enabled by an OnStart start in the same pass.
    for (std::size_t i = 0; i < _pendingStarts.size(); ++i) {
        Component* c = _pendingStarts[i].Get();
        if (!c || c->_started || !c->_enabledCalled)
            continue;
        c->_started = true;
        c->OnStart();
    }
    // Keep the ones that were not active: they start when enabled again.
    std::vector<Ref<Component>> waiting;
    for (auto& ref : _pendingStarts)
        if (Component* c = ref.Get(); c && !c->_started && c->_enabledCalled)
            waiting.push_back(ref);
    _pendingStarts = std::move(waiting);
}

float World::PhysicsStepFraction() const {
    const double fraction = _physicsAccumulator / Time::FixedDeltaTime();
    return static_cast<float>(fraction < 0 ? 0 : fraction > 1 ? 1 : fraction);
}

void World::RunFixedSteps() {
    // Fixed physics steps on scaled time.
    _physicsAccumulator += Time::DeltaTime();
    const double step = Time::FixedDeltaTime();
    int steps = 0;
    while (_physicsAccumulator + 1e-9 >= step && steps < 8) {
        _physicsAccumulator -= step;
        ++steps;
        Time::Mutable().inPhysicsStep = true;
        // Index loop over the count at the start: components made by a step wait for the next frame.
        const std::size_t count = _physicsSteps.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = _physicsSteps[i];
            if (c && c->_started && c->_enabledCalled)
                c->OnPhysicsStep();
        }
        RunHooks(FrameStage::PhysicsStep);
        Time::Mutable().inPhysicsStep = false;
    }
    if (steps == 8 && _physicsAccumulator > step)
        _physicsAccumulator = 0; // drop the backlog instead of spiralling
}

void World::RunStage(FrameStage stage) {
    switch (stage) {
    case FrameStage::PhysicsStep:
        RunFixedSteps(); // its hooks run inside every step
        return;
    case FrameStage::Start:
        RunStarts();
        break;
    case FrameStage::Update:
    case FrameStage::LateUpdate: {
        // Only the components with a call of their own are listed (FrameCalls); the rest would do nothing.
        const bool late = stage == FrameStage::LateUpdate;
        const std::vector<Component*>& list = late ? _lateUpdates : _updates;
        const std::size_t count = list.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = list[i];
            if (c && c->_started && c->_enabledCalled) {
                if (late)
                    c->OnLateUpdate();
                else
                    c->OnUpdate();
            }
        }
        break;
    }
    case FrameStage::Tasks:
        TaskScheduler::ResumeFrameTasks();
        break;
    case FrameStage::EndOfFrame:
        TaskScheduler::ResumeEndOfFrame();
        break;
    case FrameStage::Destroys:
        ProcessDestroys();
        break;
    default:
        break;
    }
    RunHooks(stage);
}

void World::RunFrame() {
    for (FrameStage stage : FrameStages)
        RunStage(stage);
    Sweep();
}

} // namespace engine
