/*
 * Turns its own object into the host bridge when no bridge instance exists, handing its isTest on
 * to the new bridge, and leaves the object untouched otherwise.
 */
#include "runner/player/LevelBridge.h"

#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "shell/Constant.h"
#include "shell/RewardNode.h"

namespace runner {

void LevelBridge::Fields(engine::FieldTable& t) {
    t.Add("isTest", isTest);
}

void LevelBridge::OnCreate() {
    if (shell::Constant::instance)
        return;
    engine::SceneObject* owner = Owner();
    owner->SetName("Bridge");
    owner->AddComponent<shell::Constant>()->isTest = isTest;
    owner->AddComponent<shell::RewardNode>();
}

} // namespace runner
