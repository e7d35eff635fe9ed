// runner::Pop — an item lying in a level: shows the display of its kind and, when anything enters its
// trigger, publishes its effect and disappears. No tag is tested, so whatever touches it gives it to
// the player.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "runner/items/ItemEvents.h"

#include <memory>
#include <vector>

namespace engine {
class SceneObject;
class Template;
} // namespace engine

namespace runner {

class DatDictionary;

class Pop : public engine::Component, public ItemEvents<Pop> {
public:
    static constexpr int PickupHealth = 20; // a health item lying in the level always gives 20

    std::shared_ptr<DatDictionary> datDictionary;
    std::vector<std::shared_ptr<engine::Template>> objs; // displays: health, stamina, fly, time freeze

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnTriggerEnter(engine::Component* otherCollider) override;

private:
    bool _taken = false;
    engine::Ref<engine::SceneObject> _display;
};

} // namespace runner
