/*
 * OnStart and OnUpdate both play through PlayCurrent, which picks the state from a counter that
 * only grows.
 */
#include "app/demo/DemoPose.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/render/Animator.h"
#include "runner/player/WingMount.h"

namespace demo {

void DemoPose::Fields(engine::FieldTable& t) {
    t.Add("states", states);
    t.Add("secondsPerState", secondsPerState);
    t.Add("wingIndex", wingIndex);
}

void DemoPose::PlayCurrent() {
    // The modulo wraps the counter, so with two states, count 3 plays index 1; the empty check
    // also keeps it from dividing by zero.
    if (auto* animator = Owner()->GetComponent<engine::Animator>(); animator && !states.empty())
        animator->Play(states[_current % states.size()]);
}

void DemoPose::OnStart() {
    PlayCurrent();
    if (wingIndex < 0)
        return;
    std::string path = "Runner/Wings/Wing" + std::to_string(wingIndex);
    if (!runner::AttachWing(Owner(), engine::Resources::Load<engine::Template>(path), wingIndex))
        engine::Log::Warning("DemoPose on \"" + Owner()->Name() + "\": no wing template \"" + path + "\".");
}

void DemoPose::OnUpdate() {
    if (!(secondsPerState > 0))
        return;
    _elapsed += engine::Time::DeltaTime();
    if (_elapsed < secondsPerState)
        return;
    // Subtracting rather than zeroing carries the overshoot on: 2.1 s against a 2 s period leaves
    // 0.1 s.
    _elapsed -= secondsPerState;
    ++_current;
    PlayCurrent();
}

} // namespace demo
