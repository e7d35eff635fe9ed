/*
 * Answers which scenes exist, in what order, and what JSON each is built from. LoadList or SetList
 * fills the order, Register adds scenes held as text, and Find looks among those first and then
 * for a file in the folder given to LoadList. Order and data are independent: a scene can be found
 * without being listed, and a listed name may have no data behind it. It all lives in one shared
 * state, which Reset empties.
 */
#include "engine/data/SceneCatalog.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"

#include <algorithm>
#include <map>

#include <unistd.h>

namespace engine {
namespace {

struct CatalogState {
    std::filesystem::path dir;
    std::vector<std::string> list;
    // The transparent comparison lets a string_view be looked up without making a string.
    std::map<std::string, std::string, std::less<>> registered; // name -> JSON text
};

CatalogState& Catalog() {
    static CatalogState s;
    return s;
}

// The name becomes one file name in the scene folder, so separators are refused: "Splash" passes,
// "menus/Splash" does not.
bool SafeName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name != "." && name != ".." &&
           name.find('\0') == std::string_view::npos;
}

} // namespace

std::string JsonErrorText(const std::string& file, const std::exception& error) {
    return file + " is not valid JSON: " + error.what();
}

bool SceneCatalog::LoadList(const std::filesystem::path& scenesDir) {
    // Set before anything can fail, so Find still reaches scene files by name when the list is
    // missing or broken.
    Catalog().dir = scenesDir;
    auto file = scenesDir / "scenes.json";
    auto text = Resources::ReadFile(file);
    if (!text) {
        Log::Error("The scene list " + file.string() + " is missing.");
        return false;
    }
    try {
        auto data = ParseJson(*text);
        // Names are gathered aside: a missing "scenes" or an entry that is not a text throws, and
        // the former list stays whole.
        std::vector<std::string> names;
        for (auto& entry : data.at("scenes"))
            names.push_back(entry.get<std::string>());
        Catalog().list = std::move(names);
        return true;
    } catch (const std::exception& e) {
        Log::Error(JsonErrorText(file.string(), e));
        return false;
    }
}

void SceneCatalog::SetList(std::vector<std::string> names) {
    Catalog().list = std::move(names);
}
const std::vector<std::string>& SceneCatalog::List() {
    return Catalog().list;
}

std::optional<std::string> SceneCatalog::NameAt(int index) {
    if (index < 0 || index >= static_cast<int>(Catalog().list.size()))
        return std::nullopt;
    return Catalog().list[static_cast<std::size_t>(index)];
}

int SceneCatalog::IndexOf(std::string_view name) {
    auto& list = Catalog().list;
    // A name listed twice gives its first position.
    auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool SceneCatalog::Register(std::string name, std::string_view jsonText) {
    Catalog().registered[std::move(name)] = std::string(jsonText);
    return true;
}

std::optional<SceneSource> SceneCatalog::Find(std::string_view name) {
    SceneSource source;
    source.name = std::string(name);
    source.buildIndex = IndexOf(name);
    std::optional<std::string> text;
    // A registered scene hides a file of the same name.
    auto reg = Catalog().registered.find(name);
    if (reg != Catalog().registered.end()) {
        text = reg->second;
        source.file = "scene " + std::string(name);
    } else {
        if (!SafeName(name) || Catalog().dir.empty())
            return std::nullopt;
        auto file = Catalog().dir / (std::string(name) + ".json");
        text = Resources::ReadFile(file);
        if (!text)
            return std::nullopt;
        source.file = file.string();
    }
    try {
        source.data = ParseJson(*text);
    } catch (const std::exception& e) {
        Log::Error(JsonErrorText(source.file, e));
        // A scene that does not parse is still returned, so the caller can tell it from one that
        // does not exist, which gives no value.
        source.data = nlohmann::json::object({{"objects", nlohmann::json::array()}});
        source.broken = true;
    }
    return source;
}

bool SceneCatalog::Has(std::string_view name) {
    if (Catalog().registered.count(name))
        return true;
    if (!SafeName(name) || Catalog().dir.empty())
        return false;
    const auto file = Catalog().dir / (std::string(name) + ".json");
    std::error_code ec;
    // A file with invalid JSON counts as well, since Find returns it marked as broken.
    return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), R_OK) == 0;
}

void SceneCatalog::Reset() {
    Catalog().registered.clear();
    Catalog().list.clear();
    Catalog().dir.clear();
}

} // namespace engine
