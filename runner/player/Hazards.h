// The small hazards that act on the runner player (each reacts only to objects tagged "Player"):
//   AttackPlayer  a staying collision costs 30 health, once until that collision ends
//   RunnerDeath   a beginning collision costs 300 health (certain death at full health)
//   DeathWater    entering its trigger stops game time and shows its end panel
//   ZoomPlayer    entering its trigger scales the player; 1 restores the normal size, below 1 makes a
//                 small, slow, low-jumping player with a narrow view
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace runner {

class AttackPlayer : public engine::Component {
public:
    static constexpr int Damage = 30;

protected:
    void OnContactStay(const engine::Contact& contact) override;
    void OnContactEnd(const engine::Contact& contact) override;

private:
    bool _hit = false;
};

class RunnerDeath : public engine::Component {
public:
    static constexpr int Damage = 300;

protected:
    void OnContactBegin(const engine::Contact& contact) override;
};

class DeathWater : public engine::Component {
public:
    engine::Ref<engine::SceneObject> endUi;
    void Fields(engine::FieldTable& t) override;

protected:
    void OnTriggerEnter(engine::Component* otherCollider) override;
};

class ZoomPlayer : public engine::Component {
public:
    float zoomNum = 1;
    void Fields(engine::FieldTable& t) override;

protected:
    void OnTriggerEnter(engine::Component* otherCollider) override;
};

} // namespace runner
