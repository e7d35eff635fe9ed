/*
 * Lists the serialised fields of states, transitions and controllers, and looks states up for
 * Animator.
 */
#include "engine/render/AnimatorController.h"

namespace engine {

ENGINE_DATA_ASSET(AnimatorController)

void AnimatorState::Fields(FieldTable& t) {
    t.Add("name", name);
    t.Add("clip", clip);
    t.Add("speed", speed);
}

void AnimatorTransition::Fields(FieldTable& t) {
    t.Add("from", from);
    t.Add("to", to);
    t.Add("trigger", trigger);
    t.Add("boolName", boolName);
    t.Add("boolValue", boolValue);
    t.Add("hasExitTime", hasExitTime);
    t.Add("exitTime", exitTime);
}

void AnimatorController::Fields(FieldTable& t) {
    t.Add("defaultState", defaultState);
    t.Add("states", states);
    t.Add("transitions", transitions);
}

// The first match wins when names repeat. The pointer refers into `states` and is good only until
// that vector changes.
const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    for (auto& s : states)
        if (s.name == name)
            return &s;
    return nullptr;
}

// A default name that matches no state falls back to the first one; null means the controller has
// no states.
const AnimatorState* AnimatorController::DefaultState() const {
    if (!defaultState.empty())
        if (const AnimatorState* s = FindState(defaultState))
            return s;
    return states.empty() ? nullptr : &states.front();
}

} // namespace engine
