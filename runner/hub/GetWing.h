// runner::GetWing — a wing pedestal in the hub. It turns about `rotationAxis` (world space); touched by
// the player it selects its wing when owned, or asks for a rewarded video that gives and selects it.
// Every pedestal is refreshed at once either way; the video's grant itself refreshes nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace runner {

class GetWing : public engine::Component {
public:
    int wingIndex = 0;
    engine::Ref<engine::SceneObject> clock; // the lock icon
    engine::Ref<engine::SceneObject> eWing; // the equipped marker
    float rotationSpeed = 30;               // degrees per second
    engine::Vec3 rotationAxis{0, 0, 1};

    void Fields(engine::FieldTable& t) override;

    // The lock shows while the wing is not owned; the marker while it is owned and worn.
    void Refresh();

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnTriggerEnter(engine::Component* otherCollider) override;
};

} // namespace runner
