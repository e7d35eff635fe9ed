/*
 * Shared helpers that build scene names and preference keys, find the player by walking up the
 * parents, and load scenes with time running. ReloadActiveScene goes through LoadSceneResumed, so
 * the same existence check applies to it.
 */
#include "runner/flow/FlowScenes.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/SceneManager.h"
#include "runner/player/MonkeyMove.h"

namespace runner {

std::string LevelSceneName(int level) {
    return "RunningScene" + std::to_string(level);
}

// The exact spelling is the storage key; changing it would cut off unlocks already saved.
std::string UnlockKey(int level) {
    return "UnclockLevel" + std::to_string(level);
}

bool SceneInGame(const std::string& name) {
    return engine::SceneCatalog::IndexOf(name) >= 0 || engine::SceneCatalog::Has(name);
}

bool IsPlayerObject(const engine::SceneObject* object) {
    for (const engine::SceneObject* o = object; o; o = o->Parent())
        if (o->CompareTag("Player"))
            return true;
    return false;
}

// The nearest controller wins, starting at the object itself; a null object gives null.
MonkeyMove* PlayerControllerOf(engine::SceneObject* object) {
    for (engine::SceneObject* o = object; o; o = o->Parent())
        if (auto* controller = o->GetComponent<MonkeyMove>())
            return controller;
    return nullptr;
}

bool LoadSceneResumed(const std::string& name) {
    // Tested before the time scale is touched, so a refused load leaves a paused game paused.
    if (!SceneInGame(name)) {
        engine::Log::Warning("场景不存在：" + name);
        return false;
    }
    engine::Time::SetTimeScale(1);
    engine::SceneManager::RequestSceneLoad(name);
    return true;
}

bool ReloadActiveScene() {
    engine::Scene* scene = engine::World::Get().ActiveScene();
    return scene && LoadSceneResumed(scene->name);
}

} // namespace runner
