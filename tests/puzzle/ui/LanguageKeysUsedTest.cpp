// Every key of the shipped language tables is used somewhere: by a scene, a template or a data file, or
// by the code. An entry nothing uses is left behind when a screen changes, and its text goes stale.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path SourceDir = fs::path(TESSARY_TESTS_DIR).parent_path();

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The keys of the puzzle's tables (JSON objects under resources/Lang) and of the menus' "My/lang"
// (lines "key=中文=English").
std::set<std::string> TableKeys(std::vector<fs::path>& tables) {
    std::set<std::string> keys;
    const fs::path resources = SourceDir / "assets/resources";
    for (const auto& entry : fs::directory_iterator(resources / "Lang")) {
        if (entry.path().extension() != ".json")
            continue;
        tables.push_back(entry.path());
        const nlohmann::json table = nlohmann::json::parse(ReadAll(entry.path()));
        for (auto it = table.begin(); it != table.end(); ++it)
            keys.insert(it.key());
    }
    const fs::path menuTable = resources / "My/lang.txt";
    if (fs::exists(menuTable)) {
        tables.push_back(menuTable);
        std::istringstream lines(ReadAll(menuTable));
        for (std::string line; std::getline(lines, line);)
            if (auto eq = line.find('='); eq != std::string::npos && eq > 0)
                keys.insert(line.substr(0, eq));
    }
    return keys;
}

// Everything shipped that may name a key: data files under assets and the code of every subsystem.
std::string ShippedText(const std::vector<fs::path>& tables) {
    std::string all;
    auto add = [&](const fs::path& root, std::set<std::string> extensions) {
        if (!fs::exists(root))
            return;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && extensions.count(entry.path().extension().string()) &&
                std::find(tables.begin(), tables.end(), entry.path()) == tables.end())
                all += ReadAll(entry.path());
    };
    add(SourceDir / "assets", {".json"});
    for (const char* code : {"app", "shell", "puzzle", "runner", "location"})
        add(SourceDir / code, {".cpp", ".h"});
    return all;
}

} // namespace

TEST(LanguageKeysUsed, EveryTableKeyIsNamedByAShippedFileOrTheCode) {
    std::vector<fs::path> tables;
    const std::set<std::string> keys = TableKeys(tables);
    ASSERT_FALSE(keys.empty());
    const std::string shipped = ShippedText(tables);
    for (const std::string& key : keys)
        EXPECT_NE(shipped.find('"' + key + '"'), std::string::npos)
            << "no shipped file or code uses the language key \"" << key << "\"";
}
