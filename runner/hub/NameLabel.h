// runner::NpcName and runner::PlayerName — name labels (world-space canvases) that stay 2.1 units above
// their target and face along the main camera's forward direction, so they read flat on the screen.
// A PlayerName without a target follows the object tagged "Player".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace runner {

class NameLabel : public engine::Component {
public:
    static constexpr float Height = 2.1f;

    engine::Ref<engine::SceneObject> target;

    void Fields(engine::FieldTable& t) override;

protected:
    void OnLateUpdate() override;
    virtual void FindTarget() {}
};

class NpcName : public NameLabel {};

class PlayerName : public NameLabel {
protected:
    void OnLateUpdate() override;
    void FindTarget() override;
};

} // namespace runner
