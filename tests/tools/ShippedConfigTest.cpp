// The shipped game config against the shipped levels: the zoom guide comes with the first board that
// can be zoomed, and each booster's guide comes once, at the level that unlocks it, within the levels
// the game ships.
#include "levelkit/LevelNumbering.h"
#include "levelkit/LevelText.h"
#include "levelkit/LevelValidator.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::filesystem::path Resources = TESSARY_ASSETS_DIR "/resources";
constexpr int ZoomMinDimension = 18; // the board's default, which the game scene keeps

std::string ReadConfig(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Level number -> the longer side of its board.
std::map<int, int> ShippedBoardSides() {
    std::map<int, int> sides;
    for (const auto& path : levelkit::LevelValidator::LevelFiles(Resources / "Levels")) {
        const std::optional<int> dataIndex =
            levelkit::LevelNumbering::DataIndexOfFileName(path.filename().string());
        if (!dataIndex) {
            continue;
        }
        const std::optional<int> level = levelkit::LevelNumbering::LevelForDataIndex(*dataIndex);
        const levelkit::LevelParse parse = levelkit::LevelText::Parse(ReadConfig(path));
        if (level.has_value() && parse.level.has_value()) {
            sides[level.value()] = std::max(parse.level->rows, parse.level->columns);
        }
    }
    return sides;
}

TEST(ShippedConfig, GuidesComeWithTheFirstZoomableBoardAndWithEachBoosterUnlock) {
    const nlohmann::json config = nlohmann::json::parse(ReadConfig(Resources / "Configs/GameConfig.json"));
    const std::map<int, int> sides = ShippedBoardSides();
    ASSERT_FALSE(sides.empty());

    const auto firstZoomable = std::find_if(
        sides.begin(), sides.end(), [](const auto& entry) { return entry.second >= ZoomMinDimension; });
    ASSERT_NE(firstZoomable, sides.end());
    EXPECT_EQ(config.at("zoomGuideLevel").get<int>(), firstZoomable->first);

    std::set<int> guideLevels{config.at("zoomGuideLevel").get<int>()};
    int previousUnlock = 1;
    for (const std::string booster : {"magic", "brush", "magnet"}) {
        SCOPED_TRACE(booster);
        const int unlock = config.at(booster + "UnlockLevel").get<int>();
        EXPECT_GT(unlock, previousUnlock) << "the boosters open one after another, after the tutorial";
        EXPECT_LE(unlock, sides.rbegin()->first) << "a booster that opens past the last level never opens";
        EXPECT_EQ(config.at(booster + "GuideLevel").get<int>(), unlock);
        EXPECT_TRUE(guideLevels.insert(unlock).second) << "two guides on one level: only one can be read";
        previousUnlock = unlock;
    }
}

} // namespace
