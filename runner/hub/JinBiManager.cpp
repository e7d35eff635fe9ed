/*
 * Shows the stored coin balance and changes it. AddMoney writes "New_Money" first and refreshes
 * the live label second, so the label follows the store. Code that writes the key directly has to
 * call Refresh itself.
 */
#include "runner/hub/JinBiManager.h"

#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/ui/TextLabel.h"
#include "shell/Constant.h"

#include <string>

namespace runner {

void JinBiManager::Fields(engine::FieldTable& t) {
    t.Add("jinBiText", jinBiText);
}

void JinBiManager::OnCreate() {
    if (instance && instance.Get() != this) {
        engine::Destroy(Owner());
        return;
    }
    instance = this;
    Owner()->DontDestroyOnLoad();
    RegisterMessage("UpdateText", [this] { UpdateText(); });
    RegisterMessage("Ad_GetMoney", [this] { Ad_GetMoney(); });
    if (!jinBiText)
        jinBiText = Owner()->GetComponentInChildren<engine::TextLabel>(true);
    UpdateText();
}

void JinBiManager::OnDestroy() {
    // A duplicate that OnCreate destroyed must not clear the reference to the first display.
    if (instance.Get() == this)
        instance = {};
}

void JinBiManager::UpdateText() {
    if (engine::TextLabel* label = jinBiText.Get())
        label->SetText(std::to_string(engine::Prefs::GetInt("New_Money", 0)));
}

void JinBiManager::Ad_GetMoney() {
    shell::Constant* bridge = shell::Constant::instance.Get();
    if (!bridge)
        return;
    // Captures nothing, so the reward does not depend on this object still existing when the video
    // calls back.
    bridge->openVideo([] { AddMoney(VideoCoins); });
}

void JinBiManager::Refresh() {
    if (JinBiManager* shown = instance.Get())
        shown->UpdateText();
}

void JinBiManager::AddMoney(int amount) {
    engine::Prefs::SetInt("New_Money", engine::Prefs::GetInt("New_Money", 0) + amount);
    Refresh();
}

} // namespace runner
