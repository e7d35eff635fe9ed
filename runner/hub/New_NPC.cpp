/*
 * Walks a figure between random points on the horizontal plane and triggers a jump now and then.
 * OnUpdate moves and turns it toward _destination and calls PickDestination once the speed drops
 * below StopSpeed. The destination starts out as the figure's own position, so the first update
 * finds no distance to go and picks a real one.
 */
#include "runner/hub/New_NPC.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"
#include "engine/render/Animator.h"

#include <cmath>

namespace runner {

void New_NPC::Fields(engine::FieldTable& t) {
    t.Add("speed", speed);
    t.Add("wanderDistance", wanderDistance);
    t.Add("areaRadius", areaRadius);
    t.Add("turnSpeed", turnSpeed);
    t.Add("controller", controller);
    t.Add("anim", anim);
}

void New_NPC::OnCreate() {
    if (!anim)
        anim = Owner()->GetComponentInChildren<engine::Animator>(true);
    if (engine::Animator* a = anim.Get(); a && controller) {
        a->controller = controller;
        a->Play("RUN");
    }
    _home = GetTransform()->Position();
    _destination = _home;
    _jumpIn = engine::Random::Range(MinJumpSeconds, MaxJumpSeconds);
}

void New_NPC::PickDestination() {
    engine::Vec3 from = GetTransform()->Position();
    for (int attempt = 0; attempt < 8; ++attempt) {
        float angle = engine::Random::Range(0.f, 6.2831853f);
        engine::Vec3 to = from + engine::Vec3{std::sin(angle), 0, std::cos(angle)} * wanderDistance;
        engine::Vec3 offset = to - _home;
        offset.y = 0;
        // With areaRadius 6 and wanderDistance 5, a figure 4 units from home rejects a point
        // straight outward (9 away) and accepts one straight inward (1 away). The eighth try is
        // always taken, replaced by home if it too lies outside.
        if (areaRadius <= 0 || glm::length(offset) <= areaRadius || attempt == 7) {
            if (areaRadius > 0 && glm::length(offset) > areaRadius) // last resort: head home
                to = _home;
            _destination = to;
            return;
        }
    }
}

void New_NPC::OnUpdate() {
    float dt = engine::Time::DeltaTime();
    // The speed below is step / dt, so a frame without elapsed time must not get that far.
    if (dt <= 0)
        return;
    engine::Transform* t = GetTransform();
    engine::Vec3 at = t->Position();
    engine::Vec3 toGo = _destination - at;
    toGo.y = 0;
    float distance = glm::length(toGo);
    // Slows down over the last half unit, so arriving is a speed falling below the threshold.
    float step = std::min(speed * std::min(1.f, distance / 0.5f) * dt, distance);
    if (distance > 1e-4f) {
        engine::Vec3 direction = toGo / distance;
        t->SetPosition(at + direction * step);
        engine::Quat facing = engine::LookRotation(direction);
        float maxTurn = glm::radians(turnSpeed * dt);
        float angle = glm::angle(t->Rotation() * glm::inverse(facing));
        // At 360 degrees per second and a 0.02 second frame the limit is 7.2 degrees; a 90 degree
        // turn then covers 0.08 of the way. The comparison also keeps a zero angle out of the
        // division.
        t->SetRotation(angle <= maxTurn ? facing : glm::slerp(t->Rotation(), facing, maxTurn / angle));
    }
    _currentSpeed = step / dt;
    if (_currentSpeed < StopSpeed)
        PickDestination();
    _jumpIn -= dt;
    if (_jumpIn <= 0) {
        _jumpIn = engine::Random::Range(MinJumpSeconds, MaxJumpSeconds);
        if (engine::Animator* a = anim.Get())
            a->SetTrigger("Jump");
    }
}

} // namespace runner
