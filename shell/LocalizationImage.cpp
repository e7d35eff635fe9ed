/*
 * Compares the manager's language each frame with the one applied last, kept in key, and swaps the
 * sprite when they differ.
 */
#include "shell/LocalizationImage.h"

#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "shell/LocalizationManager.h"

namespace shell {

void LocalizationImage::Fields(engine::FieldTable& t) {
    t.Add("key", key);
    t.Add("zh", zh);
    t.Add("en", en);
}

void LocalizationImage::OnCreate() {
    Apply();
}

void LocalizationImage::OnUpdate() {
    if (key != LocalizationManager::GetInstance().language)
        Apply();
}

void LocalizationImage::Apply() {
    // Stored before the image check, so an object without an image is not retried every frame.
    key = LocalizationManager::GetInstance().language;
    auto* image = Owner()->GetComponent<engine::Image>();
    if (!image)
        return;
    // Any other language leaves the sprite unchanged.
    if (key == LocalizationManager::chinese)
        image->SetSprite(zh);
    else if (key == LocalizationManager::english)
        image->SetSprite(en);
}
} // namespace shell
