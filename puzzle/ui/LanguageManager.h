// Tessary::LanguageManager — the interface language (Chinese or English), kept in the key-value store
// under "GameLanguage"; a change tells every LocalizedText label to show the text of that language.
//
// One manager lives for the whole run: Instance() takes the scene's manager or makes one, and a later
// manager destroys its own object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/FieldTable.h"

#include <cstdint>
#include <string_view>

namespace Tessary {

class LanguageManager : public engine::Component {
public:
    enum class Language : std::int32_t { Chinese = 0, English = 1 };

    static constexpr const char* LANGUAGE_PREF_KEY = "GameLanguage";

    // The scene's manager, or a new object "LanguageManager" that survives scene loads. Never null.
    static LanguageManager* Instance();
    static LanguageManager* Existing(); // the manager when there is one; never creates one

    // Raised after a change was stored, before the labels are refreshed.
    static engine::Event<Language> OnLanguageChanged;

    // ---- authored ------------------------------------------------------------------------------------
    Language currentLanguage = Language::Chinese; // replaced by the stored language at creation

    void Fields(engine::FieldTable& t) override;

    // ---- language ------------------------------------------------------------------------------------
    void SetLanguage(Language language); // the current one again: nothing is stored, logged or raised
    void SwitchToChinese() { SetLanguage(Language::Chinese); } // for buttons in the scene
    void SwitchToEnglish() { SetLanguage(Language::English); }
    Language GetCurrentLanguage() const { return currentLanguage; }
    bool IsChinese() const { return currentLanguage == Language::Chinese; }
    bool IsEnglish() const { return currentLanguage == Language::English; }
    void RefreshAllLocalizedTexts(); // every LocalizedText in the scene, inactive ones too

    static const char* LanguageName(Language language); // "Chinese" or "English"

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    bool Claim(); // becomes the instance and loads the stored language; a duplicate destroys its object
    void LoadLanguage();

    bool _claimed = false;
};

} // namespace Tessary

template <> struct engine::EnumNames<Tessary::LanguageManager::Language> {
    static const std::vector<std::pair<Tessary::LanguageManager::Language, const char*>>& Get() {
        using L = Tessary::LanguageManager::Language;
        static const std::vector<std::pair<L, const char*>> names = {{L::Chinese, "Chinese"},
                                                                     {L::English, "English"}};
        return names;
    }
};
