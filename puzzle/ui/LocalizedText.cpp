/*
 * Holds one Chinese and one English string and writes the one for the current language into the
 * TextLabel on the same object. OnCreate settles both strings and subscribes to the language
 * event; each later change of text or language ends in ApplyLanguage, which does the writing.
 * Without a label it stays idle, and OnDestroy ends the subscription if one was made.
 */
#include "puzzle/ui/LocalizedText.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "engine/ui/TextLabel.h"
#include "puzzle/ui/LanguageManager.h"
#include "puzzle/ui/LanguageTable.h"

namespace Tessary {

void LocalizedText::Fields(engine::FieldTable& t) {
    t.Add("chineseText", chineseText);
    t.Add("englishText", englishText);
    t.Add("textKey", textKey);
}

void LocalizedText::OnCreate() {
    _textComponent = GetComponent<engine::TextLabel>();
    engine::TextLabel* label = _textComponent.Get();
    if (!label) {
        engine::Log::Warning(
            engine::Format("[LocalizedText] '{0}' has no text label; its texts are not shown.", Name()));
        return;
    }
    // Has is asked first because a missing key reads as "", which would wipe the texts set in the
    // scene.
    if (!textKey.empty() && LanguageTable::Has(textKey)) {
        chineseText = LanguageTable::Chinese(textKey);
        englishText = LanguageTable::English(textKey);
    } else if (!textKey.empty()) {
        LanguageTable::Chinese(textKey); // logs the missing key once
    }
    if (chineseText.empty())
        chineseText = label->Text();
    if (englishText.empty())
        englishText = label->Text();
    engine::Ref<LocalizedText> self = this;
    // The listener reaches the component through a Ref and tests it at each call.
    _languageToken = LanguageManager::OnLanguageChanged.Subscribe([self](LanguageManager::Language) {
        if (LocalizedText* text = self.Get())
            text->ApplyLanguage();
    });
    _subscribed = true;
    ApplyLanguage();
}

void LocalizedText::OnDestroy() {
    // Without a label OnCreate returns before subscribing, so there is no token to give back.
    if (_subscribed)
        LanguageManager::OnLanguageChanged.Unsubscribe(_languageToken);
    _subscribed = false;
}

void LocalizedText::SetText(const std::string& text) {
    SetText(text, text);
}

void LocalizedText::SetText(const std::string& chinese, const std::string& english) {
    chineseText = chinese;
    englishText = english;
    ApplyLanguage();
}

void LocalizedText::SetTextKey(std::string_view key) {
    textKey = std::string(key);
    // An unknown key stores two empty texts, and ApplyLanguage then leaves the label as it was.
    SetText(LanguageTable::Chinese(key), LanguageTable::English(key));
}

void LocalizedText::ApplyLanguage() {
    engine::TextLabel* label = _textComponent.Get();
    if (!label)
        return;
    bool chinese = LanguageManager::Instance()->IsChinese();
    if (chinese && !chineseText.empty())
        label->SetText(chineseText);
    else if (!englishText.empty())
        label->SetText(englishText);
}
} // namespace Tessary
