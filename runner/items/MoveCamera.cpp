/*
 * Places the camera in each late update on a line from an aim point above the player. A drag
 * changes two angles, the angles give a direction, and a sphere cast along it gives the free
 * distance. The current distance eases towards that one before the position is set. The order
 * matters, because the cast needs this frame's angles.
 */
#include "runner/items/MoveCamera.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/physics3d/Collider.h"
#include "engine/physics3d/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/ui/EventSystem.h"
#include "runner/player/MonkeyMove.h"

#include <algorithm>
#include <cmath>

namespace runner {

namespace {
constexpr float Deg2Rad = 0.017453292519943295f;
}

void MoveCamera::Fields(engine::FieldTable& t) {
    t.Add("distance", distance);
    t.Add("x", x);
    t.Add("y", y);
    t.Add("speed", speed);
    t.Add("player", player);
    t.Add("smoothSpeed", smoothSpeed);
    t.Add("rightScreenRatio", rightScreenRatio);
}

// Angles to a vector with y up: (0, 0) gives (1, 0, 0), and an azimuth of 90 gives (0, 0, 1). The
// length is 1, so the caller can scale it by a distance.
engine::Vec3 MoveCamera::GetDirection(float azimuthDegrees, float elevationDegrees) {
    float az = azimuthDegrees * Deg2Rad, el = elevationDegrees * Deg2Rad;
    engine::Vec3 d{std::cos(el) * std::cos(az), std::sin(el), std::cos(el) * std::sin(az)};
    if (glm::length(d) < 1e-5f)
        return {0, 0, 0};
    return d;
}

// With a ratio of 0.5 and a width of 1920 the area starts at x = 960, that pixel included.
bool MoveCamera::IsInRightScreenArea(float screenX, float) const {
    return screenX >= (1 - rightScreenRatio) * static_cast<float>(engine::Screen::Width());
}

void MoveCamera::OnCreate() {
    if (!player) {
        engine::World& world = engine::World::Get();
        engine::SceneObject* found = world.FindWithTag("Player");
        if (!found)
            found = world.Find("Player");
        player = found;
        if (!found)
            engine::Log::Error("MoveCamera: 找不到玩家对象！请确保玩家对象有'Player'标签或名为'Player'");
    }
    currentDistance = targetDistance = distance;
}

// Returns this frame's movement, or nothing when no accepted drag moved. The mouse is read only
// when there are no touches; if several accepted fingers move, the last one read counts.
std::optional<engine::Vec2> MoveCamera::ReadDrag() {
    using engine::Input;
    std::optional<engine::Vec2> drag;
    int count = Input::TouchCount();
    if (count > 0) {
        // Fingers that ended, were canceled or are not reported any more are dropped first.
        // `erase` returns the next iterator, which keeps the loop valid while the map shrinks.
        for (auto it = activeTouches.begin(); it != activeTouches.end();) {
            bool ended = true;
            for (int i = 0; i < count; ++i) {
                engine::Touch touch = Input::GetTouch(i);
                if (touch.fingerId == it->first && touch.phase != engine::TouchPhase::Ended &&
                    touch.phase != engine::TouchPhase::Canceled)
                    ended = false;
            }
            it = ended ? activeTouches.erase(it) : std::next(it);
        }
        for (int i = 0; i < count; ++i) {
            engine::Touch touch = Input::GetTouch(i);
            // The place is tested only when the touch begins; an accepted finger may then slide
            // anywhere and still turn the view.
            if (touch.phase == engine::TouchPhase::Began &&
                !engine::EventSystem::IsPointerOverInterface(touch.fingerId) &&
                IsInRightScreenArea(touch.position.x, touch.position.y))
                activeTouches[touch.fingerId] = touch;
            else if (touch.phase == engine::TouchPhase::Moved && activeTouches.contains(touch.fingerId)) {
                drag = touch.deltaPosition;
                activeTouches[touch.fingerId] = touch;
            }
        }
        return drag;
    }
    engine::Vec2 mouse = Input::PointerPosition();
    // The press only records a starting point. A press in a refused place clears it, so holding
    // that button turns nothing.
    if (Input::GetMouseButtonDown(0)) {
        if (!engine::EventSystem::IsPointerOverInterface() && IsInRightScreenArea(mouse.x, mouse.y))
            _lastMouse = mouse;
        else
            _lastMouse.reset();
    } else if (Input::GetMouseButton(0) && _lastMouse) {
        drag = mouse - *_lastMouse;
        _lastMouse = mouse;
    }
    return drag;
}

void MoveCamera::ApplyDrag(const engine::Vec2& drag, float seconds) {
    // Handheld devices turn the view against the finger; desktops with the pointer.
    float sign = engine::Platform::IsAndroid() ? -1.f : 1.f;
    // A drag of 100 pixels over 0.02 seconds at speed 1 turns by 2 degrees. The azimuth wraps, 350
    // + 20 becoming 10, while the elevation stops at its limits.
    x = std::fmod(x + sign * drag.x * seconds * speed, 360.f);
    y = std::clamp(y + sign * drag.y * seconds * speed, MinElevation, MaxElevation);
}

float MoveCamera::CanSeePlayer(const engine::Vec3& aim, const engine::Vec3& direction) const {
    engine::SceneObject* self = player.Get();
    for (const engine::RaycastHit& hit :
         engine::Physics::SphereCastAll(aim, CastRadius, direction, distance)) {
        engine::SceneObject* owner = hit.collider ? hit.collider->Owner() : nullptr;
        // The player's own colliders, and those of its children, must not push the camera in.
        if (self && owner && owner->GetTransform()->IsChildOf(self->GetTransform()))
            continue;
        // The camera stops where the cast sphere touches the obstacle, so it stays in front of it.
        float d = std::max(hit.distance, 0.02f);
        // With `distance` at 3.5, a hit at 2 gives 2 and a hit at 0.2 gives 0.5.
        return std::clamp(d, MinDistance, distance);
    }
    return distance;
}

void MoveCamera::OnLateUpdate() {
    engine::SceneObject* target = player.Get();
    if (!target)
        return;
    float dt = engine::Time::DeltaTime();
    if (std::optional<engine::Vec2> drag = ReadDrag())
        ApplyDrag(*drag, dt);
    engine::Vec3 d = GetDirection(x, y);
    auto* controller = target->GetComponent<MonkeyMove>();
    engine::Vec3 aim =
        target->GetTransform()->Position() + engine::Vec3(0, controller ? controller->offset1 : 1.5f, 0);
    targetDistance = CanSeePlayer(aim, d);
    // Closes a share of the gap: with dt 0.02 and smoothSpeed 5 the share is 0.1, so 3.5 on the
    // way to 1.5 becomes 3.3. The upper limit of 1 keeps a long frame from overshooting.
    currentDistance += (targetDistance - currentDistance) * std::clamp(dt * smoothSpeed, 0.f, 1.f);
    isAdjustingDistance = true;
    // Closing a share of the gap only creeps towards the target, so the last hundredth is jumped.
    if (std::abs(currentDistance - targetDistance) < 0.01f) {
        currentDistance = targetDistance;
        isAdjustingDistance = false;
    }
    engine::Transform* t = GetTransform();
    t->SetPosition(aim + d * currentDistance);
    t->LookAt(aim);
}

} // namespace runner
