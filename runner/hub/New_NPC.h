// runner::New_NPC — a pedestrian of the hub. It walks to a point `wanderDistance` away in a random
// direction and picks the next one whenever its speed falls below 0.1 (it arrived or got stuck), and
// jumps (animation trigger "Jump") at random intervals of 5 to 15 seconds. With `areaRadius` set, the
// points stay within that distance of where it started, so it does not walk off the island.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <memory>

namespace engine {
class Animator;
class AnimatorController;
} // namespace engine

namespace runner {

class New_NPC : public engine::Component {
public:
    static constexpr float StopSpeed = 0.1f;
    static constexpr float MinJumpSeconds = 5;
    static constexpr float MaxJumpSeconds = 15;

    float speed = 1.6f;                                     // walking speed, units per second
    float wanderDistance = 5;                               // how far each new destination lies
    float areaRadius = 0;                                   // 0: anywhere
    float turnSpeed = 360;                                  // degrees per second
    std::shared_ptr<engine::AnimatorController> controller; // given to the body's animator when set
    engine::Ref<engine::Animator> anim;                     // unset: the first animator below

    void Fields(engine::FieldTable& t) override;

    const engine::Vec3& Destination() const { return _destination; }
    float CurrentSpeed() const { return _currentSpeed; }
    void PickDestination();

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    engine::Vec3 _home{0, 0, 0};
    engine::Vec3 _destination{0, 0, 0};
    float _currentSpeed = 0;
    float _jumpIn = 0;
};

} // namespace runner
