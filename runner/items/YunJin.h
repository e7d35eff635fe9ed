// runner::YunJin — the camera flight that opens a level: its own camera flies from where this object
// stands to the main camera's place along the curve `c` over `timer` seconds, with the interface
// hidden; then the main camera and the interface come back and the flight removes itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Curve.h"

namespace engine {
class Camera;
class SceneObject;
} // namespace engine

namespace runner {

class YunJin : public engine::Component {
public:
    engine::Ref<engine::Camera> cam; // unset: the main camera
    engine::Curve c;
    engine::Ref<engine::Camera> c1; // unset: the camera on this object
    float timer = 5;

    void Fields(engine::FieldTable& t) override;

    engine::Vec3 startPos{0, 0, 0};
    engine::Vec3 targetPos{0, 0, 0};
    float progress = 0;
    bool hasRecordedTarget = false;
    engine::Ref<engine::SceneObject> can;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    engine::Task RecordTarget();

    engine::Quat _startRotation{1, 0, 0, 0};
    engine::Ref<engine::SceneObject> _player;
};

} // namespace runner
