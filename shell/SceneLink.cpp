/*
 * Decides once, at creation, whether a menu button can open its scene, by asking the scene catalog
 * for the name. An unavailable scene leaves the button disabled without a listener.
 */
#include "shell/SceneLink.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/Button.h"

namespace shell {

void SceneLink::Fields(engine::FieldTable& t) {
    t.Add("sceneName", sceneName);
    t.Add("button", button);
    t.Add("unavailableNotice", unavailableNotice);
}

bool SceneLink::IsAvailable() const {
    return !sceneName.empty() && engine::SceneCatalog::Has(sceneName);
}

void SceneLink::OnCreate() {
    if (!button)
        button = GetComponent<engine::Button>();
    bool available = IsAvailable();
    // Set before the button check, so the notice is right even on a link without a button.
    if (unavailableNotice)
        unavailableNotice->SetActive(!available);
    if (!button) {
        engine::Log::Warning("SceneLink to \"" + sceneName + "\" has no button.");
        return;
    }
    button->SetInteractable(available);
    if (available)
        button->onClick.AddListener([self = engine::Ref<SceneLink>(this)] {
            if (self)
                self->Open();
        });
}

void SceneLink::Open() {
    engine::SceneManager::RequestSceneLoad(sceneName);
}
} // namespace shell
