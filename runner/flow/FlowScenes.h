// The small helpers the level flow shares: who counts as the player, the scene names of the runner and
// a scene load that first lets game time run again (a panel may have stopped it, and the time scale
// survives scene loads).
#pragma once

#include <string>

namespace engine {
class Component;
class SceneObject;
} // namespace engine

namespace runner {

class MonkeyMove;

inline constexpr const char* HubSceneName = "12 - Home";
inline constexpr int RunnerLevelCount = 18; // levels "RunningScene1" .. "RunningScene18"

std::string LevelSceneName(int level); // "RunningScene" + N
std::string UnlockKey(int level);      // "UnclockLevel" + N
bool SceneInGame(const std::string& name);
// Whether `object` is the player (tag "Player" on it or on an ancestor).
bool IsPlayerObject(const engine::SceneObject* object);
// The player controller of the object a collider or contact belongs to (it or an ancestor), or null.
MonkeyMove* PlayerControllerOf(engine::SceneObject* object);
// Loads `name` at the end of the frame with the time scale back at 1. A scene that is not in the game is
// refused with a warning and nothing is loaded; returns whether the load was asked for.
bool LoadSceneResumed(const std::string& name);
bool ReloadActiveScene();

} // namespace runner
