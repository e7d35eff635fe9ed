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

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += "  " + line + "\n";
    }
    return text;
}

class LevelFiles : public testing::TestWithParam<std::string> {};

TEST_P(LevelFiles, ReadsAsWrittenAndCanBeFinished) {
    const std::optional<int> dataIndex = LevelNumbering::DataIndexOfFileName(GetParam());
    ASSERT_TRUE(dataIndex.has_value()) << GetParam() << " is not a name the game asks for";
    std::ifstream file(LevelsDirectory / GetParam(), std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << GetParam();
    std::ostringstream text;
    text << file.rdbuf();

    const std::vector<std::string> problems = LevelValidator::CheckText(text.str(), *dataIndex);
    EXPECT_TRUE(problems.empty()) << GetParam() << ":\n" << Joined(problems);
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelFiles, testing::ValuesIn(ShippedFileNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = std::filesystem::path(info.param).stem().string();
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(LevelFilesFolder, EveryLevelFromOneUpHasItsFile) {
    std::vector<int> dataIndices;
    for (const std::string& name : ShippedFileNames()) {
        if (const std::optional<int> index = LevelNumbering::DataIndexOfFileName(name)) {
            dataIndices.push_back(*index);
        }
    }
    const std::vector<std::string> problems = LevelValidator::CheckNumbering(dataIndices);
    EXPECT_TRUE(problems.empty()) << LevelsDirectory.string() << ":\n" << Joined(problems);
}

} // namespace
