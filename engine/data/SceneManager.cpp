/*
 * Holds at most one pending scene request until ProcessSceneLoad takes it, turns a list position
 * into a name and loads that scene. Loads by name look the scene up in SceneCatalog first. Every
 * load ends in the SceneSource overload, where the World replaces its scenes and SceneLoader fills
 * the new one. The first load also runs the startup hooks.
 */
#include "engine/data/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/SceneLoader.h"

#include <optional>
#include <vector>

namespace engine {
namespace {

struct PendingLoad {
    std::string name;
    // -1 marks a request by name; from 0 up the index decides and the name is looked up from it.
    int index = -1;
};

struct ManagerState {
    std::optional<PendingLoad> pendingLoad;
    bool firstSceneLoaded = false;
    std::vector<std::function<void()>> startupHooks;
};

ManagerState& Manager() {
    static ManagerState s;
    return s;
}

} // namespace

void SceneManager::RequestSceneLoad(std::string name) {
    Manager().pendingLoad = PendingLoad{std::move(name), -1};
}

void SceneManager::RequestSceneLoad(int buildIndex) {
    Manager().pendingLoad = PendingLoad{"", buildIndex};
}

bool SceneManager::HasPendingSceneLoad() {
    return Manager().pendingLoad.has_value();
}

void SceneManager::AddStartupHook(std::function<void()> hook) {
    Manager().startupHooks.push_back(std::move(hook));
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    auto source = SceneCatalog::Find(name);
    if (!source) {
        Log::Error("Scene \"" + std::string(name) +
                   "\" does not exist. Add it to assets/scenes/scenes.json or register it first.");
        return false;
    }
    LoadSceneNow(*source);
    return true;
}

void SceneManager::LoadSceneNow(const SceneSource& source) {
    Scene* scene = World::Get().ReplaceScenes(source.name, source.buildIndex);
    SceneLoader::Build(source, *scene);
    if (!Manager().firstSceneLoaded) {
        // Set before the hooks run, so a hook that loads a scene does not start them all again.
        Manager().firstSceneLoaded = true;
        auto hooks = Manager().startupHooks; // a hook may load a scene
        for (auto& hook : hooks)
            hook();
    }
}

void SceneManager::ProcessSceneLoad() {
    if (!Manager().pendingLoad)
        return;
    PendingLoad load = *Manager().pendingLoad;
    // Cleared before loading, so a request made during the build or by a hook stays pending for
    // the next call.
    Manager().pendingLoad.reset();
    if (load.index >= 0) {
        auto name = SceneCatalog::NameAt(load.index);
        if (!name) {
            Log::Error("There is no scene at position " + std::to_string(load.index) + " of the scene list.");
            return;
        }
        load.name = *name;
    }
    LoadSceneNow(load.name);
}

void SceneManager::Reset() {
    Manager() = ManagerState{};
}

} // namespace engine
