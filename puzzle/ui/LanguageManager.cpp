#include "puzzle/ui/LanguageManager.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "puzzle/ui/LocalizedText.h"

#include <string>

namespace Tessary {

namespace {

using Slot = engine::Singleton<LanguageManager>;

// Active by its own flags and its parents', whether or not the scene has woken it yet: a scene that is
// still being created counts its later objects as active.
bool WillBeActive(const engine::SceneObject* object) {
    for (; object; object = object->Parent())
        if (!object->ActiveSelf())
            return false;
    return true;
}

// The scene's manager, also one whose creation call has not come yet.
LanguageManager* FindSceneManager() {
    for (LanguageManager* manager : engine::FindObjectsOfType<LanguageManager>(true))
        if (manager->IsEnabled() && WillBeActive(manager->Owner()))
            return manager;
    return nullptr;
}

} // namespace

engine::Event<LanguageManager::Language> LanguageManager::OnLanguageChanged;

LanguageManager* LanguageManager::Existing() {
    return Slot::Get();
}

LanguageManager* LanguageManager::Instance() {
    if (LanguageManager* current = Slot::Get())
        return current;
    // A label may ask before the scene's manager had its own creation call: let that one claim now,
    // so the stored language is read before the first text is chosen.
    if (LanguageManager* found = FindSceneManager(); found && found->Claim())
        return found;
    engine::SceneObject* object = engine::SceneObject::Create("LanguageManager");
    auto* created = object->AddComponent<LanguageManager>();
    created->Claim(); // in case the new object was not active: it still serves
    return Slot::Get() ? Slot::Get() : created;
}

const char* LanguageManager::LanguageName(Language language) {
    return language == Language::English ? "English" : "Chinese";
}

void LanguageManager::Fields(engine::FieldTable& t) {
    t.Add("currentLanguage", currentLanguage);
}

bool LanguageManager::Claim() {
    if (_claimed)
        return true;
    if (!Slot::ClaimForApp(this))
        return false;
    _claimed = true;
    LoadLanguage();
    return true;
}

void LanguageManager::OnCreate() {
    Claim();
}

void LanguageManager::OnDestroy() {
    Slot::Release(this);
}

void LanguageManager::LoadLanguage() {
    std::string stored = engine::Prefs::GetString(LANGUAGE_PREF_KEY, "Chinese");
    if (stored == "Chinese")
        currentLanguage = Language::Chinese;
    else if (stored == "English")
        currentLanguage = Language::English;
    engine::Log::Info(engine::Format("[LanguageManager] 已加载语言设置: {0}", LanguageName(currentLanguage)));
}

void LanguageManager::SetLanguage(Language language) {
    if (language == currentLanguage)
        return;
    currentLanguage = language;
    engine::Prefs::SetString(LANGUAGE_PREF_KEY, language == Language::English ? "English" : "Chinese");
    engine::Prefs::Save();
    engine::Log::Info(engine::Format("[LanguageManager] 语言已切换为: {0}", LanguageName(language)));
    OnLanguageChanged.Raise(language);
    RefreshAllLocalizedTexts();
}

void LanguageManager::RefreshAllLocalizedTexts() {
    std::vector<LocalizedText*> texts = engine::FindObjectsOfType<LocalizedText>(true);
    for (LocalizedText* text : texts)
        text->ApplyLanguage();
    engine::Log::Info(engine::Format("[LanguageManager] 已刷新 {0} 个本地化文本组件", texts.size()));
}
} // namespace Tessary
