// The frame order, in one place. Components and modules rely on it; the tests pin it down.
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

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

void World::RunFrame(float scaledDelta) {
    // Input, host messages, web request completion.
    RunHooks(FramePhase::Input);

    // Fixed physics steps on scaled time.
    _physicsAccumulator += scaledDelta;
    const double step = Time::FixedDeltaTime();
    int steps = 0;
    while (_physicsAccumulator + 1e-9 >= step && steps < 8) {
        _physicsAccumulator -= step;
        ++steps;
        Time::Mutable().inPhysicsStep = true;
        const std::size_t count = _components.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = _components[i];
            if (c && c->_started && c->_enabledCalled)
                c->OnPhysicsStep();
        }
        RunHooks(FramePhase::PhysicsStep);
        Time::Mutable().inPhysicsStep = false;
    }
    if (steps == 8 && _physicsAccumulator > step)
        _physicsAccumulator = 0; // drop the backlog instead of spiralling
    RunHooks(FramePhase::AfterPhysics);

    RunStarts();

    {
        const std::size_t count = _components.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = _components[i];
            if (c && c->_started && c->_enabledCalled)
                c->OnUpdate();
        }
    }

    TaskScheduler::ResumeFrameTasks();

    {
        const std::size_t count = _components.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = _components[i];
            if (c && c->_started && c->_enabledCalled)
                c->OnLateUpdate();
        }
    }

    RunHooks(FramePhase::Draw);
    TaskScheduler::ResumeEndOfFrame();
    RunHooks(FramePhase::EndOfFrame);
    ProcessDestroys();
    ProcessSceneLoad();

    Sweep();
}

} // namespace engine
