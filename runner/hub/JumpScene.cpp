/*
 * Turns the player's entry into a trigger into a visit to the wardrobe, with the level list to
 * follow. Control passes from OnTriggerEnter to New_UIManager::OpenClothes and on to HomeGetMoney,
 * whose CloseClothes brings up the list.
 */
#include "runner/hub/JumpScene.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "runner/hub/HomeGetMoney.h"
#include "runner/hub/New_UIManager.h"

namespace runner {

bool IsPlayerCollider(const engine::Component* collider) {
    if (!collider)
        return false;
    // Climbs to the root, so a collider on a child of the player counts as well.
    for (engine::SceneObject* o = collider->Owner(); o; o = o->Parent())
        if (o->CompareTag("Player"))
            return true;
    return false;
}

void JumpScene::Fields(engine::FieldTable& t) {
    t.Add("hasOpen", hasOpen);
    t.Add("levelType", levelType);
}

void JumpScene::OnTriggerEnter(engine::Component* other) {
    if (hasOpen || !IsPlayerCollider(other))
        return;
    hasOpen = true;
    engine::Prefs::SetInt("LevelType", levelType);
    engine::Log::Info("触发场景跳转");
    New_UIManager* ui = New_UIManager::instance.Get();
    if (!ui)
        return;
    ui->ReleaseJoystick();
    if (!ui->levelNeedOpenClothes)
        return;
    // New_UIManager::CloseLevelsPanle sets this again; until then, entering the portal does not
    // reopen the wardrobe.
    ui->levelNeedOpenClothes = false;
    if (HomeGetMoney* hub = HomeGetMoney::instance.Get())
        hub->openLevelPanle = true;
    ui->OpenClothes();
}

void JumpScene::OnTriggerExit(engine::Component* other) {
    if (IsPlayerCollider(other))
        hasOpen = false;
}

} // namespace runner
