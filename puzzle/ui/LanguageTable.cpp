/*
 * Looks up interface texts by key in a table merged from the JSON files of one folder. Each lookup
 * goes through Data, which asks the resource cache for the table, and Find, which also warns about
 * unknown keys. The public functions copy the texts out, so callers hold nothing that belongs to
 * the cache.
 */
#include "puzzle/ui/LanguageTable.h"

#include "engine/core/Format.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "puzzle/ui/LanguageManager.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <set>
#include <utility>

namespace Tessary {

namespace {

struct Entry {
    std::string chinese;
    std::string english;
};

// The merged tables of one resource folder. Kept in the resource cache, so it is read again whenever
// the resource roots change.
struct TableData {
    // std::less<> lets a string_view be looked up without building a std::string.
    std::map<std::string, Entry, std::less<>> entries;
    // Lives beside the entries, so a table that is read again also reports its missing keys again.
    std::set<std::string, std::less<>> reportedMissing;

    static std::shared_ptr<TableData> LoadResource(std::string_view folder);
    void ReadFile(const std::string& path, const std::string& text);
};

void TableData::ReadFile(const std::string& path, const std::string& text) {
    nlohmann::json doc = engine::ParseJsonOrDiscard(text);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Log::Error(
            engine::Format("[LanguageTable] '{0}' is not a JSON object; its texts are skipped.", path));
        return;
    }
    for (auto& [key, value] : doc.items()) {
        if (!value.is_object()) {
            engine::Log::Warning(engine::Format(
                "[LanguageTable] '{0}': '{1}' needs {{\"zh\": ..., \"en\": ...}}.", path, key));
            continue;
        }
        Entry entry;
        // A language that is absent or not a string stays empty without a warning; Text then falls
        // back to the other one.
        if (auto zh = value.find("zh"); zh != value.end() && zh->is_string())
            entry.chinese = zh->get<std::string>();
        if (auto en = value.find("en"); en != value.end() && en->is_string())
            entry.english = en->get<std::string>();
        // try_emplace leaves an existing entry alone, so for a key in two files the order in which
        // the files are listed decides.
        if (!entries.try_emplace(key, std::move(entry)).second)
            engine::Log::Warning(engine::Format(
                "[LanguageTable] '{0}': '{1}' is already defined; the first text stays.", path, key));
    }
}

std::shared_ptr<TableData> TableData::LoadResource(std::string_view folder) {
    auto data = std::make_shared<TableData>();
    for (const std::string& path : engine::Resources::List(folder, {".json"}))
        if (auto asset = engine::Resources::Load<engine::TextAsset>(path))
            data->ReadFile(path, asset->text);
    return data;
}

TableData& Data() {
    // Stands in when the load gives nothing, so callers need no null check. Being static, it also
    // remembers the keys already reported.
    static std::shared_ptr<TableData> empty = std::make_shared<TableData>();
    auto data = engine::Resources::Load<TableData>(LanguageTable::Folder);
    // The local pointer ends here, so the reference relies on the cache keeping the table. Use it
    // at once and do not store it.
    return data ? *data : *empty;
}

const Entry* Find(std::string_view key) {
    TableData& data = Data();
    if (auto it = data.entries.find(key); it != data.entries.end())
        return &it->second;
    // The insert succeeds only the first time, so a label that asks again and again logs one
    // warning per key.
    if (data.reportedMissing.insert(std::string(key)).second)
        engine::Log::Warning(engine::Format("[LanguageTable] No text for the key '{0}'.", key));
    return nullptr;
}

} // namespace

// Does not go through Find, so testing for a key leaves no warning.
bool LanguageTable::Has(std::string_view key) {
    TableData& data = Data();
    return data.entries.find(key) != data.entries.end();
}

// An empty result means either an unknown key or an entry without Chinese text; Has tells them
// apart.
std::string LanguageTable::Chinese(std::string_view key) {
    const Entry* entry = Find(key);
    return entry ? entry->chinese : std::string();
}

std::string LanguageTable::English(std::string_view key) {
    const Entry* entry = Find(key);
    return entry ? entry->english : std::string();
}

std::string LanguageTable::Text(std::string_view key) {
    const Entry* entry = Find(key);
    if (!entry)
        return {};
    bool chinese = LanguageManager::Instance()->IsChinese();
    const std::string& first = chinese ? entry->chinese : entry->english;
    const std::string& other = chinese ? entry->english : entry->chinese;
    // With Chinese on, an entry holding only the English "Play" still gives "Play"; the result is
    // empty only when both texts are.
    return first.empty() ? other : first;
}

} // namespace Tessary
