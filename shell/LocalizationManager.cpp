/*
 * Keeps the menu texts and the current language in one instance built on first use. Its
 * constructor loads the table, which ReadTable splits into a map per language; GetInstance then
 * settles the language from the stored value or the channel. GetValue reads the map that matches
 * the language. The instance ends with the world or by Reset, and the next GetInstance builds a
 * new one.
 */
#include "shell/LocalizationManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/data/Resources.h"
#include "shell/Constant.h"

#include <vector>

namespace shell {

std::unique_ptr<LocalizationManager> LocalizationManager::_instance;

namespace {

constexpr const char* LangKey = "lang";

// The parts are views into text and must not outlive it. Empty parts are kept, so "a==b" gives
// "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

LocalizationManager::LocalizationManager() {
    if (auto table = engine::Resources::Load<engine::TextAsset>(Resource))
        ReadTable(table->text);
    else
        engine::Log::Warning(std::string("The menu texts \"") + Resource +
                             "\" were not found; every text is empty.");
}

LocalizationManager& LocalizationManager::GetInstance() {
    if (_instance)
        return *_instance;
    // The constructor is private, so std::make_unique could not call it.
    _instance.reset(new LocalizationManager());
    // The manager lives as long as this run of the world: the world drops its hooks at teardown, and
    // with this one the instance, so a new app reads its own store and resources again.
    struct Forget {
        const LocalizationManager* guarded;
        // Compares first, because Reset may have replaced the instance this guard was made for.
        ~Forget() {
            if (_instance.get() == guarded)
                _instance.reset();
        }
    };
    std::shared_ptr<Forget> forget(new Forget{_instance.get()}); // no temporary: its destructor would forget
    // The hook's body does nothing; its capture keeps the guard alive until the world drops the
    // hook.
    engine::World::Get().AddHook(engine::FramePhase::EndOfFrame, [forget] {});
    if (!engine::Prefs::Has(LangKey)) {
        Constant* bridge = Constant::instance.Get();
        const bool overseas = bridge && bridge->getChannel() == "overseas";
        engine::Prefs::SetString(LangKey, overseas ? english : chinese);
    }
    _instance->setLang(engine::Prefs::GetString(LangKey, chinese));
    return *_instance;
}

void LocalizationManager::Reset() {
    _instance.reset();
}

void LocalizationManager::setLang(const std::string& lan) {
    language = lan;
    engine::Prefs::SetString(LangKey, lan);
}

std::optional<std::string> LocalizationManager::GetValue(std::string_view key) const {
    const auto& dictionary = language == chinese ? dic1 : dic2;
    auto it = dictionary.find(key);
    if (it == dictionary.end())
        return std::nullopt;
    return it->second;
}

void LocalizationManager::ReadTable(std::string_view text) {
    std::vector<std::string_view> lines = SplitAt(text, '\n');
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (!line.empty() && line.back() == '\r') // written on Windows
            line.remove_suffix(1);
        if (line.empty())
            continue;
        const std::string where = std::string(Resource) + " line " + std::to_string(i + 1);
        if (line.find('=') == std::string_view::npos) {
            engine::Log::Warning(where + " has no \"=\" and is skipped: " + std::string(line));
            continue;
        }
        std::vector<std::string_view> fields = SplitAt(line, '=');
        const std::string key(fields[0]);
        // Every accepted key enters dic1, even without an English part, so checking this map alone
        // finds repeats. The first entry wins.
        if (dic1.count(key)) {
            engine::Log::Warning(where + " repeats the key \"" + key + "\" and is skipped.");
            continue;
        }
        // fields[1] exists because the line holds at least one "=".
        dic1.emplace(key, fields[1]);
        // "a=b" stores no English text, "a=b=" stores an empty one, and "a=b=c=d" stores b and c
        // and ignores d.
        if (fields.size() > 2)
            dic2.emplace(key, fields[2]);
    }
}

} // namespace shell
