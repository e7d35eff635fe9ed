// engine::AnimatorController — the states and transitions an Animator runs, as a data asset.
//
//   {"type": "AnimatorController", "defaultState": "IDLE",
//    "states": [{"name": "IDLE", "clip": "Animations/Runner/Idle"},
//               {"name": "RUN", "clip": "Animations/Runner/Run", "speed": 1.5},
//               {"name": "JUMP", "clip": "Animations/Runner/Jump"}],
//    "transitions": [{"from": "Any", "to": "JUMP", "trigger": "Jump"},
//                    {"from": "JUMP", "to": "IDLE", "hasExitTime": true, "exitTime": 1},
//                    {"from": "IDLE", "to": "RUN", "boolName": "Running"},
//                    {"from": "RUN", "to": "IDLE", "boolName": "Running", "boolValue": false}]}
//
// A transition fires when all its conditions hold: its trigger is set (the trigger is then used up),
// its bool has the given value, and with an exit time, the state's normalised time has reached it.
// A transition with none of these never fires. "from" "Any" (or "") leaves any state but its target.
#pragma once

#include "engine/data/DataAsset.h"
#include "engine/data/FieldTable.h"
#include "engine/render/AnimationClip.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip; // none: the state lasts one second and animates nothing
    float speed = 1;

    void Fields(FieldTable& t);
};

struct AnimatorTransition {
    std::string from; // a state name, or "Any" / "" for every state
    std::string to;
    std::string trigger;  // "" = no trigger condition
    std::string boolName; // "" = no bool condition
    bool boolValue = true;
    bool hasExitTime = false;
    float exitTime = 1; // normalised time of the source state

    void Fields(FieldTable& t);
    bool FromAnyState() const { return from.empty() || from == "Any" || from == "Any State"; }
    bool HasCondition() const { return !trigger.empty() || !boolName.empty() || hasExitTime; }
};

class AnimatorController : public DataAssetOf<AnimatorController> {
public:
    std::string defaultState; // "" = the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    void Fields(FieldTable& t) override;

    const AnimatorState* FindState(std::string_view name) const; // nullptr when absent
    const AnimatorState* DefaultState() const;                   // nullptr without states
};

} // namespace engine
