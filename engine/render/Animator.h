// engine::Animator — an animation controller: named states with clips, and transitions between them
// on triggers, bools and exit times (see AnimatorController.h).
//
// Each OnUpdate (scaled time x `speed` x the state's speed) advances the current state, takes at most
// one transition whose conditions hold, and samples the clip of the state it is in. Transitions are
// immediate (no blending). A state's clip loops when its wrap mode loops, otherwise its last pose
// holds while the normalised time runs on past 1. State names may be given as "NAME" or
// "Base Layer.NAME".
#pragma once

#include "engine/core/Component.h"
#include "engine/render/AnimationSampler.h"
#include "engine/render/AnimatorController.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class Animator : public Component {
public:
    static constexpr std::string_view LayerPrefix = "Base Layer.";

    // ---- authored ------------------------------------------------------------------------------------
    std::shared_ptr<AnimatorController> controller; // a data asset ("Animations/Runner/Controller")
    float speed = 1;
    bool applyRootMotion = false; // clips never move the object itself unless a track says so

    void Fields(FieldTable& t) override;

    // ---- states --------------------------------------------------------------------------------------
    // Enters the state at the given normalised time (0 = its start), also when it is the current state.
    // False, with a warning and the reason in `failure`, when there is no such state or no controller.
    bool Play(std::string_view stateName, float normalizedTime = 0, std::string* failure = nullptr);
    std::string CurrentStateName() const;     // "" before any state was entered
    std::string CurrentStateFullName() const; // "Base Layer.NAME"
    bool IsInState(std::string_view stateName) const;
    bool HasState(std::string_view stateName) const;
    float NormalizedTime() const; // time in the current state / its clip's length
    float StateTime() const { return _stateTime; }

    // ---- parameters ----------------------------------------------------------------------------------
    void SetTrigger(std::string_view name); // stays set until a transition uses it
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const; // false when never set
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const; // 0 when never set
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const; // 0 when never set

    // Advances by `seconds` of state time, as one frame would (tests and tools).
    void Advance(float seconds);

protected:
    void OnEnable() override;
    void OnUpdate() override;

private:
    const AnimatorState* CurrentState() const;
    float StateLength(const AnimatorState& state) const;
    void Enter(const AnimatorState& state, float normalizedTime);
    void SampleCurrent();
    bool TryTransition();
    static std::string_view StripLayer(std::string_view name);
    std::string Who() const;

    std::shared_ptr<AnimatorController> _entered;               // the controller the current state belongs to
    std::string _state;                                         // "" = none
    float _stateTime = 0;                                       // seconds in the current state
    std::map<const AnimationClip*, AnimationSampler> _samplers; // one per clip, so warnings come once
    std::set<std::string, std::less<>> _triggers;
    std::map<std::string, bool, std::less<>> _bools;
    std::map<std::string, float, std::less<>> _floats;
    std::map<std::string, int, std::less<>> _ints;
};

} // namespace engine
