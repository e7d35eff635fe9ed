/*
 * Runs a state machine over a controller's states. _entered, _state and _stateTime say where it
 * is; Enter sets all three, and CurrentState checks them against the present controller before
 * anything relies on them. Each Advance adds time, tries the transitions and writes one pose,
 * either through Enter or through SampleCurrent. Triggers and bools are kept apart from the state,
 * so they survive transitions and controller swaps until changed or used.
 */
#include "engine/render/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
void Animator::Fields(FieldTable& t) {
    t.Add("controller", controller);
    t.Add("speed", speed);
    t.Add("applyRootMotion", applyRootMotion);
}

std::string Animator::Who() const {
    return "Animator on \"" + Name() + "\"";
}

std::string_view Animator::StripLayer(std::string_view name) {
    // substr tolerates names shorter than the prefix, so "Run" passes through unchanged and "Base
    // Layer.Run" becomes "Run".
    if (name.substr(0, LayerPrefix.size()) == LayerPrefix)
        name.remove_prefix(LayerPrefix.size());
    return name;
}

// Null when nothing was entered, when the controller was replaced or cleared, or when the state is
// no longer in it. Looking it up by name each time avoids keeping a pointer into the controller's
// list.
const AnimatorState* Animator::CurrentState() const {
    if (_state.empty() || !_entered || _entered != controller)
        return nullptr;
    return _entered->FindState(_state);
}

float Animator::StateLength(const AnimatorState& state) const {
    float length = state.clip ? state.clip->Length() : 0;
    // A state with no clip, or one of zero length, counts as one second long. This avoids dividing
    // by zero and lets exit times work there: 0.9 then means 0.9 seconds.
    return length > 0 ? length : 1.f;
}

bool Animator::Play(std::string_view stateName, float normalizedTime, std::string* failure) {
    std::string reason;
    const AnimatorState* state = nullptr;
    if (!controller)
        reason = "there is no controller";
    else if (!(state = controller->FindState(StripLayer(stateName))))
        reason = "the state \"" + std::string(stateName) + "\" does not exist";
    if (!state) {
        Log::Warning(Who() + " cannot play: " + reason + ".");
        // `failure` is written only on failure; on success the caller's string is left as it was.
        if (failure)
            *failure = reason;
        return false;
    }
    Enter(*state, normalizedTime);
    return true;
}

void Animator::Enter(const AnimatorState& state, float normalizedTime) {
    // The controller and name must be set before SampleCurrent, which finds the state through
    // them. A normalised time of 0.25 in a 2 second clip gives a _stateTime of 0.5.
    _entered = controller;
    _state = state.name;
    _stateTime = normalizedTime * StateLength(state);
    // Bound afresh on every entry, so children made since the last one are found.
    if (state.clip)
        _samplers[state.clip.get()].Bind(Owner(), state.clip, Who());
    SampleCurrent();
}

void Animator::SampleCurrent() {
    const AnimatorState* state = CurrentState();
    // A state without a clip writes nothing, so the previous state's pose stays.
    if (!state || !state->clip)
        return;
    const AnimationClip& clip = *state->clip;
    float length = clip.Length();
    // With length 0.5 and _stateTime 0.8, a Loop clip samples at 0.3 and a Once clip at 0.5.
    // _stateTime itself is never wrapped, so exit times beyond 1 can be reached.
    float t = clip.Loops() ? clip.WrapTime(_stateTime) : std::min(std::max(_stateTime, 0.f), length);
    _samplers[&clip].Sample(t);
}

std::string Animator::CurrentStateName() const {
    return CurrentState() ? _state : std::string();
}

std::string Animator::CurrentStateFullName() const {
    return CurrentState() ? std::string(LayerPrefix) + _state : std::string();
}

bool Animator::IsInState(std::string_view stateName) const {
    // The CurrentState check keeps an empty name from matching the empty _state before any entry.
    return CurrentState() && StripLayer(stateName) == _state;
}

bool Animator::HasState(std::string_view stateName) const {
    return controller && controller->FindState(StripLayer(stateName));
}

float Animator::NormalizedTime() const {
    const AnimatorState* state = CurrentState();
    return state ? _stateTime / StateLength(*state) : 0.f;
}

void Animator::SetTrigger(std::string_view name) {
    // A set holds each name once, so setting a trigger twice before it is used still allows only
    // one transition.
    _triggers.emplace(name);
}

void Animator::ResetTrigger(std::string_view name) {
    if (auto it = _triggers.find(name); it != _triggers.end())
        _triggers.erase(it);
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return _triggers.find(name) != _triggers.end();
}

void Animator::SetBool(std::string_view name, bool value) {
    _bools[std::string(name)] = value;
}

bool Animator::GetBool(std::string_view name) const {
    auto it = _bools.find(name);
    return it != _bools.end() && it->second;
}

void Animator::SetFloat(std::string_view name, float value) {
    _floats[std::string(name)] = value;
}

float Animator::GetFloat(std::string_view name) const {
    auto it = _floats.find(name);
    return it == _floats.end() ? 0.f : it->second;
}

void Animator::SetInteger(std::string_view name, int value) {
    _ints[std::string(name)] = value;
}

int Animator::GetInteger(std::string_view name) const {
    auto it = _ints.find(name);
    return it == _ints.end() ? 0 : it->second;
}

// Transitions are tried in list order and the first that passes every test is taken. A non-null
// CurrentState also guarantees that `controller` is not null here.
bool Animator::TryTransition() {
    const AnimatorState* state = CurrentState();
    if (!state)
        return false;
    float normalized = NormalizedTime();
    for (const AnimatorTransition& tr : controller->transitions) {
        if (!tr.HasCondition())
            continue;
        // An any-state transition is skipped while its target is the current state, so it can't
        // restart that state over and over. An ordinary one needs only a matching `from`.
        if (tr.FromAnyState() ? tr.to == state->name : tr.from != state->name)
            continue;
        if (!tr.trigger.empty() && !IsTriggerSet(tr.trigger))
            continue;
        // A bool that was never set reads as false, so it satisfies a transition that wants false.
        if (!tr.boolName.empty() && GetBool(tr.boolName) != tr.boolValue)
            continue;
        if (tr.hasExitTime && normalized < tr.exitTime)
            continue;
        const AnimatorState* target = controller->FindState(tr.to);
        // Checked before the trigger is reset, so a broken transition doesn't use it up and a
        // later one can still take it.
        if (!target) {
            Log::Warning(Who() + ": a transition leads to the state \"" + tr.to +
                         "\", which does not exist.");
            continue;
        }
        // Only the trigger of the transition taken is cleared; others stay set for later frames.
        if (!tr.trigger.empty())
            ResetTrigger(tr.trigger);
        Enter(*target, 0);
        return true;
    }
    return false;
}

void Animator::Advance(float seconds) {
    const AnimatorState* state = CurrentState();
    if (!state) {
        // The controller was swapped (or never entered): start over at its default state.
        if (controller && controller != _entered)
            if (const AnimatorState* first = controller->DefaultState())
                Enter(*first, 0);
        // The frame's seconds are not added to a state entered here; it begins at 0.
        return;
    }
    _stateTime += seconds * state->speed;
    // Enter has already sampled the new state, so sampling is needed only when no transition was
    // taken.
    if (!TryTransition())
        SampleCurrent();
}

void Animator::OnEnable() {
    // A state that is still valid is kept, so enabling again resumes it instead of starting over.
    if (!CurrentState() && controller)
        if (const AnimatorState* first = controller->DefaultState())
            Enter(*first, 0);
}

void Animator::OnUpdate() {
    Advance(engine::Time::DeltaTime() * speed);
}

} // namespace engine
