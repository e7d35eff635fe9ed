/*
 * Advances the stored "FirstPlay" flag at creation and redirects a first play.
 */
#include "shell/LoadToStart.h"

#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/data/SceneManager.h"

namespace shell {

void LoadToStart::OnCreate() {
    if (engine::Prefs::GetInt("FirstPlay", 0) != 0) {
        // FreshMan shows its panel up to 1, so 10 ends that.
        engine::Prefs::SetInt("FirstPlay", 10);
        return;
    }
    engine::Prefs::SetInt("SelectedLevel", 0);
    engine::Prefs::SetInt("FirstPlay", 1);
    engine::SceneManager::RequestSceneLoad("Splash");
}
} // namespace shell
