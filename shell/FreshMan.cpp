#include "shell/FreshMan.h"

#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/data/SceneManager.h"

namespace shell {

void FreshMan::Fields(engine::FieldTable& t) {
    t.Add("ui", ui);
}

void FreshMan::OnCreate() {
    // Lets the panel's return button be wired in the scene.
    RegisterMessage("OnReturnClick", [this] { OnReturnClick(); });
}

void FreshMan::OnEnable() {
    if (engine::Prefs::GetInt("FirstPlay", 0) <= 1 && ui)
        ui->SetActive(true);
}

void FreshMan::OnReturnClick() {
    engine::SceneManager::RequestSceneLoad(1);
}
} // namespace shell
