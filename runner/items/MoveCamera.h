// runner::MoveCamera — the follow camera: orbits the player at `distance`, turned by a drag (touch or
// mouse) that starts on the right part of the screen outside the interface, and moves in front of
// whatever stands between the player and it (a sphere cast), smoothly.
//
// Runs in OnLateUpdate, after the player has moved.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"

#include <map>
#include <optional>

namespace engine {
class SceneObject;
}

namespace runner {

class MoveCamera : public engine::Component {
public:
    static inline float distance = 3.5f; // shared by every follow camera
    static constexpr float MinElevation = -10;
    static constexpr float MaxElevation = 50;
    static constexpr float CastRadius = 0.15f;
    static constexpr float MinDistance = 0.5f;

    float x = 0;  // azimuth, degrees
    float y = 20; // elevation, degrees
    float speed = 1;
    engine::Ref<engine::SceneObject> player;
    float smoothSpeed = 5;
    float rightScreenRatio = 0.5f;

    void Fields(engine::FieldTable& t) override;

    float currentDistance = 3.5f;
    float targetDistance = 3.5f;
    bool isAdjustingDistance = false;

    static engine::Vec3 GetDirection(float azimuthDegrees, float elevationDegrees);
    bool IsInRightScreenArea(float screenX, float screenY) const;
    // The distance the camera may stand from `aim` towards `wanted` (the obstruction rule).
    float CanSeePlayer(const engine::Vec3& aim, const engine::Vec3& direction) const;
    // Turns by a drag of `drag` pixels over `seconds` (the platform's sign), keeping the elevation limits.
    void ApplyDrag(const engine::Vec2& drag, float seconds);

protected:
    void OnCreate() override;
    void OnLateUpdate() override;

private:
    std::optional<engine::Vec2> ReadDrag();

    std::optional<engine::Vec2> _lastMouse;
    std::map<int, engine::Touch> activeTouches;
};

} // namespace runner
