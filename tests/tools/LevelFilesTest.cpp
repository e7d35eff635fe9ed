// Every shipped level file must read as written, be finishable, and sit where the game looks for it.
#include "levelkit/LevelNumbering.h"
#include "levelkit/LevelValidator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace levelkit;

namespace {

const std::filesystem::path LevelsDirectory = TESSARY_ASSETS_DIR "/resources/Levels";

std::vector<std::string> ShippedFileNames() {
    std::vector<std::string> names;
    for (const std::filesystem::path& path : LevelValidator::LevelFiles(LevelsDirectory)) {
        names.push_back(path.filename().string());
    }
    return names;
}

std::string Indented(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += "  " + line + "\n";
    }
    return text;
}

// One test over every file: the check itself takes milliseconds per level, so one process for all of
// them keeps the suite quick where a process per file would spend most of its time starting up.
TEST(LevelFiles, EveryShippedFileReadsAsWrittenAndCanBeFinished) {
    const std::vector<std::string> names = ShippedFileNames();
    ASSERT_FALSE(names.empty()) << "no level files in " << LevelsDirectory.string();
    for (const std::string& name : names) {
        const std::optional<int> dataIndex = LevelNumbering::DataIndexOfFileName(name);
        EXPECT_TRUE(dataIndex.has_value()) << name << " is not a name the game asks for";
        std::ifstream file(LevelsDirectory / name, std::ios::binary);
        EXPECT_TRUE(file) << "cannot read " << name;
        if (!dataIndex || !file) {
            continue;
        }
        std::ostringstream text;
        text << file.rdbuf();
        const std::vector<std::string> problems = LevelValidator::CheckText(text.str(), *dataIndex);
        EXPECT_TRUE(problems.empty()) << name << ":\n" << Indented(problems);
    }
}

TEST(LevelFilesFolder, EveryLevelFromOneUpHasItsFile) {
    std::vector<int> dataIndices;
    for (const std::string& name : ShippedFileNames()) {
        if (const std::optional<int> index = LevelNumbering::DataIndexOfFileName(name)) {
            dataIndices.push_back(*index);
        }
    }
    const std::vector<std::string> problems = LevelValidator::CheckNumbering(dataIndices);
    EXPECT_TRUE(problems.empty()) << LevelsDirectory.string() << ":\n" << Indented(problems);
}

} // namespace
