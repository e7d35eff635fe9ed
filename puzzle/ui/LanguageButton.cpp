/*
 * Ties one button to one language. A click only asks LanguageManager for the language; the picture
 * changes through the manager's event, so the buttons for the other languages update by the same
 * path.
 */
#include "puzzle/ui/LanguageButton.h"

#include "engine/data/FieldTable.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "puzzle/core/GameAudio.h"

namespace Tessary {

void LanguageButton::Fields(engine::FieldTable& t) {
    t.Add("language", language);
    t.Add("background", background);
    t.Add("selectedSprite", selectedSprite);
    t.Add("normalSprite", normalSprite);
}

void LanguageButton::OnCreate() {
    if (!background)
        background = GetComponent<engine::Image>();
    auto* button = GetComponent<engine::Button>();
    if (!button)
        button = Owner()->AddComponent<engine::Button>();
    engine::Ref<LanguageButton> self = this;
    button->onClick.AddListener([self] {
        if (LanguageButton* b = self.Get())
            b->Choose();
    });
    // The event's argument is ignored because the manager stores the new language before raising,
    // so Refresh can read it back.
    _token = LanguageManager::OnLanguageChanged.Subscribe([self](LanguageManager::Language) {
        if (LanguageButton* b = self.Get())
            b->Refresh();
    });
    _subscribed = true;
    // No event comes for the language already in use, so the first picture is set here.
    Refresh();
}

void LanguageButton::OnDestroy() {
    // The event is static and outlives this button, so its subscription must be taken back.
    if (_subscribed)
        LanguageManager::OnLanguageChanged.Unsubscribe(_token);
    _subscribed = false;
}

void LanguageButton::Choose() {
    GameAudio::PlayUiButtonClick();
    LanguageManager::Instance()->SetLanguage(language);
}

void LanguageButton::Refresh() {
    engine::Image* image = background.Get();
    if (!image)
        return;
    bool chosen = LanguageManager::Instance()->GetCurrentLanguage() == language;
    const std::shared_ptr<engine::Sprite>& sprite = chosen ? selectedSprite : normalSprite;
    if (sprite)
        image->SetSprite(sprite);
}
} // namespace Tessary
