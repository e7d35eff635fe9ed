// runner::SkinChanger — which outfit and which wing the runner wears. The first one becomes `Instance`
// and survives scene loads; any later one is destroyed at once.
//
// An outfit change swaps the body under the player object: the new body (named "Runner") is built from
// the outfit's template at the old body's place and the old one is destroyed. The player object keeps
// its physics body, colliders and controller, so every setting and reference of the controller carries
// over untouched; only the controller's animator is pointed at the new body, and a worn wing moves to
// it. The follow camera keeps following the player object, and with it the new body.
//
// Each frame: while no follow camera is known, look for one and, when found, apply the current outfit
// again (a new scene brings a new camera, so every level start wears the equipped outfit). Q switches
// to the next outfit.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace engine {
class SceneObject;
class Template;
} // namespace engine

namespace runner {

class MoveCamera;

class SkinChanger : public engine::Component {
public:
    static inline engine::Ref<SkinChanger> Instance;
    static constexpr std::string_view BodyName = "Runner";

    std::vector<std::shared_ptr<engine::Template>> skins;         // body templates, one per outfit
    std::vector<std::shared_ptr<engine::Template>> wingTemplates; // in wing order
    int index = 0;                                                // the current outfit
    int wingIndex = 0;                                            // the current wing (not stored)
    engine::Ref<MoveCamera> cameraManager;                        // unset: found in the scene

    void Fields(engine::FieldTable& t) override;

    // Until the follow camera is known only the choice is kept; the camera's discovery wears it.
    void ChangeSkin(int id);
    void ChangeWing(int id);
    // The body the follow camera's player wears now, nullptr when there is none.
    engine::SceneObject* CurrentBody() const;

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    engine::SceneObject* Player() const;
    void GiveWing(engine::SceneObject* player) const;
};

// `id` modulo `count`, never negative; 0 when there is nothing to choose from.
int WrapIndex(int id, int count);

} // namespace runner
