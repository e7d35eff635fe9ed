/*
 * Checks how level text is read and written, and how level numbers map to data files. A table of
 * texts goes through the parser, each either clean or expected to raise a certain problem; further
 * tests look at the cells themselves and at a round trip through Write and Parse. The numbering
 * tests convert between level number, file index and file name, then give the validator index
 * lists with holes or strays in them.
 */
#include "levelkit/LevelText.h"
#include "levelkit/LevelNumbering.h"
#include "levelkit/LevelValidator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace levelkit;

namespace {

// Joins the problems so that one search covers them all, wherever in the list the expected one
// stands.
std::string TextOfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Only the expected piece is looked for, so other problems reported for the same text do not fail
// a case.
struct TextParseCase {
    const char* name;
    const char* text;
    const char* problem; // a piece of the expected problem text; nullptr for a clean file
};

// Every spot where the game's forgiving reader would quietly read something other than the text.
const TextParseCase TextParseCases[] = {
    {"PlainExample", "1 2 0\n2 1 3\n---\n2 1 0\n1 2 3\n", nullptr},
    {"CarriageReturnsTabsAndBlankLines", "1 \t 2\t0\r\n\r\n2 1   3\r\n --- \r\n2 1 0\r\n\r\n1\t2 3", nullptr},
    {"ExplicitPlusSign", "+1 2\n---\n2 1\n", nullptr},
    {"NoSeparator", "1 2\n2 1\n", "starts solved"},
    {"SeparatorAsLastLine", "1 2\n2 1\n---\n", "no Shuffle rows"},
    {"NothingBeforeSeparator", "\n---\n1 2\n", "no Complete rows"},
    {"ShuffleOneRowLonger", "1 2\n---\n2 1\n1 2\n", "drops it"},
    {"ShortRow", "1 2 3\n3 2\n---\n3 2 1\n1 2 3\n", "pads it"},
    {"WordCell", "1 abc\n---\n1 2\n", "\"abc\" is not a colour index"},
    {"NegativeCell", "1 -4\n---\n1 2\n", "\"-4\" is not a colour index"},
    {"CellAbove21", "1 35\n---\n35 1\n", "\"35\" is not a colour index"},
};

class LevelTextParse : public testing::TestWithParam<TextParseCase> {};

TEST_P(LevelTextParse, ReportsWhatTheGameWouldReadDifferently) {
    const TextParseCase& c = GetParam();
    const LevelParse parse = LevelText::Parse(c.text);
    // A clean text must give both an empty problem list and a level. For the others the level is
    // left unchecked, since the cases are about the report alone.
    if (c.problem == nullptr) {
        EXPECT_TRUE(parse.problems.empty()) << TextOfLines(parse.problems);
        EXPECT_TRUE(parse.level.has_value());
        return;
    }
    ASSERT_FALSE(parse.problems.empty());
    EXPECT_NE(TextOfLines(parse.problems).find(c.problem), std::string::npos) << TextOfLines(parse.problems);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelTextParse, testing::ValuesIn(TextParseCases),
                         [](const testing::TestParamInfo<TextParseCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(LevelText, ReadsTheMatricesRowByRow) {
    const LevelParse parse = LevelText::Parse("1 2 0\n2 1 3\n---\n2 1 0\n1 2 3\n");
    // The arrow below on an empty optional would be undefined behaviour, so the test has to stop
    // here if no level came back.
    ASSERT_TRUE(parse.level);
    EXPECT_EQ(parse.level->rows, 2);
    EXPECT_EQ(parse.level->columns, 3);
    // Cells lie in one flat list, at row * columns + column. The 3 in the second row, third column
    // is at 1 * 3 + 2 = 5, the last entry.
    EXPECT_EQ(parse.level->complete, (std::vector<int>{1, 2, 0, 2, 1, 3}));
    EXPECT_EQ(parse.level->shuffle, (std::vector<int>{2, 1, 0, 1, 2, 3}));
}

TEST(LevelText, WrittenLevelReadsBackUnchanged) {
    const Level level{2, 3, {21, 0, 5, 10, 10, 5}, {5, 0, 21, 10, 5, 10}};
    const std::string text = LevelText::Write(level);
    // One-digit colours are padded to line up under two-digit ones, so a row may begin with a
    // space, as " 5  0 21" does. The parser must accept that without a problem.
    EXPECT_EQ(text, "21  0  5\n10 10  5\n---\n 5  0 21\n10  5 10\n");
    const LevelParse parse = LevelText::Parse(text);
    ASSERT_TRUE(parse.level);
    EXPECT_TRUE(parse.problems.empty()) << TextOfLines(parse.problems);
    EXPECT_EQ(parse.level->complete, level.complete);
    EXPECT_EQ(parse.level->shuffle, level.shuffle);
}

// From level 2 on, the file index is the level plus 98: level 2 reads 100 and level 42 reads 140.
// Levels 0 and 1 share file 1. Indexes 2 to 99 lie in the jump, so the way back gives no level for
// either end of that range.
TEST(LevelNumbering, LevelOneReadsFileOneAndLaterLevelsSkipToHundred) {
    const std::pair<int, int> levelToFile[] = {{0, 1}, {1, 1}, {2, 100}, {3, 101}, {42, 140}};
    for (const auto& [level, file] : levelToFile) {
        EXPECT_EQ(LevelNumbering::DataIndexForLevel(level), file) << "level " << level;
    }
    EXPECT_EQ(LevelNumbering::LevelForDataIndex(101), 3);
    EXPECT_FALSE(LevelNumbering::LevelForDataIndex(2).has_value());
    EXPECT_FALSE(LevelNumbering::LevelForDataIndex(99).has_value());
    EXPECT_EQ(LevelNumbering::FileName(100), "Level100_Complete.txt");
}

// Just the exact spelling counts. "Level007" and "Level+7" hold a readable number but are not how
// the name for 7 is written, so they must give no index, as must a different case, ending or
// suffix.
TEST(LevelNumbering, OnlyNamesTheGameAsksForCarryAnIndex) {
    EXPECT_EQ(LevelNumbering::DataIndexOfFileName("Level1_Complete.txt"), 1);
    EXPECT_EQ(LevelNumbering::DataIndexOfFileName("Level140_Complete.txt"), 140);
    for (const char* name : {"Level007_Complete.txt", "Level+7_Complete.txt", "Level_Complete.txt",
                             "Level7_Complete.json", "level7_Complete.txt", "Level7_Shuffle.txt"}) {
        EXPECT_FALSE(LevelNumbering::DataIndexOfFileName(name).has_value()) << name;
    }
}

TEST(LevelNumbering, AHoleInTheLevelsIsReported) {
    EXPECT_TRUE(LevelValidator::CheckNumbering({1, 100, 101}).empty());
    // Index 102 belongs to level 4, so leaving out 101 makes a hole at level 3. It must be
    // reported once, and the size is asserted before hole[0] is read.
    const std::vector<std::string> hole = LevelValidator::CheckNumbering({1, 100, 102});
    ASSERT_EQ(hole.size(), 1u);
    EXPECT_NE(hole[0].find("level 3 (Level101_Complete.txt) is missing"), std::string::npos) << hole[0];
    EXPECT_NE(TextOfLines(LevelValidator::CheckNumbering({100})).find("Level1_Complete.txt is missing"),
              std::string::npos);
    // Here nothing between the levels is missing; the complaint is about a file that sits in the
    // unused range between 1 and 100.
    EXPECT_NE(
        TextOfLines(LevelValidator::CheckNumbering({1, 50})).find("Level50_Complete.txt is read by no level"),
        std::string::npos);
}

} // namespace
