/*
 * Places a label above its target in the late update and hides the player's label while the
 * wardrobe is open. The base class asks FindTarget when the target is unset; its default finds
 * nothing, so an NpcName without a target stays where it is.
 */
#include "runner/hub/NameLabel.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/render/Camera.h"
#include "runner/player/MonkeyMove.h"

namespace runner {

void NameLabel::Fields(engine::FieldTable& t) {
    t.Add("target", target);
}

void NameLabel::OnLateUpdate() {
    if (!target)
        FindTarget();
    engine::SceneObject* followed = target.Get();
    if (!followed)
        return;
    engine::Transform* t = GetTransform();
    t->SetPosition(followed->GetTransform()->Position() + engine::Vec3{0, Height, 0});
    if (engine::Camera* camera = engine::Camera::Main())
        t->SetRotation(engine::LookRotation(camera->GetTransform()->Forward()));
}

void PlayerName::OnLateUpdate() {
    NameLabel::OnLateUpdate();
    // The wardrobe shows the runner close up: no label over its head there.
    MonkeyMove* controller = target ? target->GetComponent<MonkeyMove>() : nullptr;
    bool shown = !controller || !controller->onShowCloth;
    // Switches the children rather than the owner, which keeps this component active to show them
    // again.
    for (engine::SceneObject* child : Owner()->Children())
        if (child->ActiveSelf() != shown)
            child->SetActive(shown);
}

void PlayerName::FindTarget() {
    target = engine::World::Get().FindWithTag("Player");
}

} // namespace runner
