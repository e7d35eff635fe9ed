/*
 * Looks the key up again every frame and writes the label only on a difference, so a language
 * switch needs no notification.
 */
#include "shell/LocalizationText.h"

#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "engine/ui/TextLabel.h"
#include "shell/LocalizationManager.h"

namespace shell {

void LocalizationText::Fields(engine::FieldTable& t) {
    t.Add("key", key);
}

void LocalizationText::OnCreate() {
    Apply();
}

void LocalizationText::OnUpdate() {
    Apply();
}

void LocalizationText::Apply() {
    // Fetched on each call, so nothing is held between frames.
    auto* label = Owner()->GetComponent<engine::TextLabel>();
    if (!label)
        return;
    std::string text = LocalizationManager::GetInstance().GetValue(key).value_or("");
    if (label->Text() != text)
        label->SetText(text);
}
} // namespace shell
