// Tessary::LocalizedText — a text label that shows its Chinese or its English text, following the
// language manager. Put it on the object of the TextLabel.
//
// Texts come from the scene (chineseText, englishText), from the language table (textKey, which wins
// when the key is found), or from code through SetText. Empty texts fall back: Chinese mode shows the
// English text when the Chinese one is empty; English mode keeps the label's last text.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Format.h"
#include "engine/core/Ref.h"
#include "engine/ui/TextLabel.h"
#include "puzzle/ui/LanguageTable.h"

#include <string>
#include <string_view>

namespace Tessary {

class LocalizedText : public engine::Component {
public:
    // ---- authored ------------------------------------------------------------------------------------
    std::string chineseText; // empty: the label's text at creation
    std::string englishText; // empty: the label's text at creation
    std::string textKey;     // optional: both texts from the language table ("Lang/...")

    void Fields(engine::FieldTable& t) override;

    // ---- texts (each applies the current language at once) --------------------------------------------
    void SetText(const std::string& text); // the same text in both languages
    void SetText(const std::string& chinese, const std::string& english);
    void SetTextKey(std::string_view key); // both texts from the language table
    // Both texts from the table entry `key`, with "{0}", "{1}"... filled in: SetFormatted("win.reward", 50).
    template <class... Args> void SetFormatted(std::string_view key, Args&&... args);

    void ApplyLanguage(); // shows the text of the current language; nothing without a label

    engine::TextLabel* Label() const { return _textComponent.Get(); }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::TextLabel> _textComponent;
    engine::EventToken _languageToken = 0;
    bool _subscribed = false;
};

} // namespace Tessary

template <class... Args> void Tessary::LocalizedText::SetFormatted(std::string_view key, Args&&... args) {
    SetText(engine::Format(LanguageTable::Chinese(key), args...),
            engine::Format(LanguageTable::English(key), args...));
}
