// engine::SceneManager — which scene is loaded: load requests, building a scene from the scene list, and
// the hooks that run once after the first scene.
//
// The world keeps the objects and their scene membership; this loads and replaces scenes in it. A
// request made during a frame is carried out in the frame's scene-load stage, after the deferred
// destroys; the last request of a frame wins.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct SceneSource;

class SceneManager {
public:
    // ---- loading -----------------------------------------------------------------------------------
    static void RequestSceneLoad(std::string name); // at the end of the frame
    static void RequestSceneLoad(int buildIndex);   // by scene position
    static bool HasPendingSceneLoad();
    // Loads at once (the first scene, tests). Everything that does not survive scene loads is destroyed
    // first. Returns false, and logs, when the scene is unknown.
    static bool LoadSceneNow(std::string_view name);
    static void LoadSceneNow(const SceneSource& source); // one already read from the catalogue

    // ---- start-up ----------------------------------------------------------------------------------
    // Runs once, after the first scene has loaded (the app adds its subsystems' at Init).
    static void AddStartupHook(std::function<void()> hook);

    // ---- the app's scene module ------------------------------------------------------------------------
    static void ProcessSceneLoad(); // the frame's scene-load stage
    static void Reset();            // no request, no hooks, the next scene is a first one again
};

} // namespace engine
