// runner::JumpScene — the hub portal (a trigger). Entered by the player while not already open, it
// stores the next run's mode ("LevelType"), releases the joystick and, while the hub asks for it, opens
// the wardrobe first; the level list follows when the wardrobe closes. Leaving the portal arms it again.
#pragma once

#include "engine/core/Component.h"

namespace runner {

class JumpScene : public engine::Component {
public:
    bool hasOpen = false;
    int levelType = 0; // 1: random next level, timed

    void Fields(engine::FieldTable& t) override;

protected:
    void OnTriggerEnter(engine::Component* otherCollider) override;
    void OnTriggerExit(engine::Component* otherCollider) override;
};

// Whether `collider` belongs to the player (tag "Player" on its object or an ancestor).
bool IsPlayerCollider(const engine::Component* collider);

} // namespace runner
