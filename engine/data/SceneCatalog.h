// engine::SceneCatalog — the scene list and where each scene's data comes from.
//
// assets/scenes/scenes.json lists the scenes in order ({"scenes": ["health", "Splash", ...]}); scene
// position N is entry N, and scene NAME is assets/scenes/NAME.json. Tests may register scenes from
// JSON text and replace the list.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SceneSource {
    std::string name;
    int buildIndex = -1;
    nlohmann::json data; // {"objects": [...]}; null when the file could not be read
    std::string file;    // for error messages
    bool broken = false; // the file is there but is not valid JSON (logged); `data` is an empty scene
};

class SceneCatalog {
public:
    // Reads <dir>/scenes.json. Returns false (and logs) when it is missing or broken.
    static bool LoadList(const std::filesystem::path& scenesDir);
    static void SetList(std::vector<std::string> names);
    static const std::vector<std::string>& List();
    static std::optional<std::string> NameAt(int index);
    static int IndexOf(std::string_view name); // -1 when not in the list
    // Registers (or replaces) a scene from JSON text; it need not be in the list.
    static bool Register(std::string name, std::string_view jsonText);
    static std::optional<SceneSource> Find(std::string_view name);
    // Whether Find would find the scene, without reading or parsing it (buttons ask this on every menu).
    static bool Has(std::string_view name);
    static void Reset();
};

// A parse failure of a JSON file, as one readable line: "file.json: line 3, column 7: ...".
std::string JsonErrorText(const std::string& file, const std::exception& error);

} // namespace engine
