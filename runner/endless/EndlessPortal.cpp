/*
 * Sends the player to the endless track: the first entry with a known scene name latches _entered,
 * shows the optional cover and requests the load, in that order.
 */
#include "runner/endless/EndlessPortal.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/SceneManager.h"
#include "runner/hub/JumpScene.h"

namespace runner {

void EndlessPortal::Fields(engine::FieldTable& t) {
    t.Add("sceneName", sceneName);
    t.Add("loading", loading);
}

void EndlessPortal::OnTriggerEnter(engine::Component* otherCollider) {
    if (_entered || !IsPlayerCollider(otherCollider))
        return;
    // Tested before the latch is set, so an unknown name leaves the gate open for another try.
    if (!engine::SceneCatalog::Find(sceneName)) {
        engine::Log::Warning("无尽模式场景不存在：" + sceneName);
        return;
    }
    _entered = true;
    engine::Log::Info("进入无尽模式");
    if (engine::SceneObject* cover = loading.Get())
        cover->SetActive(true);
    engine::SceneManager::RequestSceneLoad(sceneName);
}

} // namespace runner
