#include "shell/StartupHook.h"

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/SceneManager.h"

#include <optional>
#include <string>

namespace shell {

namespace {

// The scene a launch starts in, as the app chooses it.
std::optional<std::string> StartScene() {
    engine::App* app = engine::App::Current();
    if (app && app->Options().scene)
        return app->Options().scene;
    return engine::SceneCatalog::NameAt(0);
}

} // namespace

void StartupHook::Run() {
    engine::Scene* active = engine::World::Get().ActiveScene();
    if (!active || active->name == AdvisoryScene || engine::SceneCatalog::IndexOf(AdvisoryScene) < 0)
        return;
    if (active->name != StartScene())
        return;
    // Developer scenes outside the scene list (the interface demo, the location panel) open as they are,
    // and so does any scene when the setting shell.startupRedirect is false (screenshots of one screen).
    if (engine::SceneCatalog::IndexOf(active->name) < 0 ||
        !engine::Settings::Current().GetBool("shell.startupRedirect", true))
        return;
    engine::Log::Info("Start-up: \"" + active->name + "\" was loaded first; going to \"" +
                      std::string(AdvisoryScene) + "\".");
    engine::SceneManager::RequestSceneLoad(AdvisoryScene);
}

} // namespace shell
