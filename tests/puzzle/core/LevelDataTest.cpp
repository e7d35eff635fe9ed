/*
 * Checks how level text becomes a Complete and a Shuffle matrix, and how cells are looked up
 * afterwards. A table of texts runs through one parameterized test for input that parses. The
 * failure tests use a running app so they can read the warnings in its log. The last tests call
 * the matrix lookup and the line-range parser directly, without any level file.
 */
#include "support/TestApp.h"

#include "puzzle/core/LevelData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tessary::LevelData;
using Tessary::LevelMatrix;
using testing_support::TestApp;

namespace {

// Cells are given row by row and replace the storage whole, so the list must hold rows x columns
// values: (2, 3) needs six.
LevelMatrix Matrix(int rows, int columns, std::vector<int> cells) {
    LevelMatrix m(rows, columns);
    m.Cells() = std::move(cells);
    return m;
}

// One text and the two matrices it must give. Where the Shuffle part is absent, blank or larger
// than the Complete part, the expected shuffle repeats the complete matrix, which means the level
// starts solved.
struct ParseCase {
    const char* name;
    const char* text;
    LevelMatrix complete;
    LevelMatrix shuffle;
};

// The table is a function-local static, built on the first call, so it is ready when the suite
// below asks for it during static initialization. Cell values end up in 0 to 21: in the bad-cell
// row, -4 gives 0, 35 and the overflowing number give 21, +7 gives 7, and 5x gives 0 because the
// whole cell must be a number.
const std::vector<ParseCase>& ParseCases() {
    static const std::vector<ParseCase> cases = {
        {"TheTwoByThreeExample", "1 2 0\n2 1 3\n---\n2 1 0\n1 2 3", Matrix(2, 3, {1, 2, 0, 2, 1, 3}),
         Matrix(2, 3, {2, 1, 0, 1, 2, 3})},
        {"NoSeparatorStartsSolved", "1 2\n2 1\n", Matrix(2, 2, {1, 2, 2, 1}), Matrix(2, 2, {1, 2, 2, 1})},
        {"SeparatorAsLastLineStartsSolved", "1 2\n2 1\n---", Matrix(2, 2, {1, 2, 2, 1}),
         Matrix(2, 2, {1, 2, 2, 1})},
        {"BlankShufflePartStartsSolved", "1 2\n---\n\n  \n", Matrix(1, 2, {1, 2}), Matrix(1, 2, {1, 2})},
        {"ShuffleOneRowLongerIsDroppedWhole", "1 2\n---\n2 1\n1 2\n", Matrix(1, 2, {1, 2}),
         Matrix(1, 2, {1, 2})},
        {"ShuffleOneColumnWiderIsDropped", "1 2\n---\n2 1 3\n", Matrix(1, 2, {1, 2}), Matrix(1, 2, {1, 2})},
        {"OnlyTheFirstSeparatorSplits", "1\n---\n2\n---\n3\n", Matrix(1, 1, {1}), Matrix(1, 1, {1})},
        {"BlankLinesAnywhereAreSkipped", "\n\n1 2\n\n\n2 1\n\n---\n\n2 1\n\n1 2\n\n",
         Matrix(2, 2, {1, 2, 2, 1}), Matrix(2, 2, {2, 1, 1, 2})},
        {"RaggedRowsAreFilledOnTheRight", "1\n1 2 3\n1 2\n---\n3\n2 1\n1 1 1",
         Matrix(3, 3, {1, 0, 0, 1, 2, 3, 1, 2, 0}), Matrix(3, 3, {3, 0, 0, 2, 1, 0, 1, 1, 1})},
        {"SpacesAndTabsInAnyMix", "\t1 \t  2\t\t3  \n---\n3\t \t2 1", Matrix(1, 3, {1, 2, 3}),
         Matrix(1, 3, {3, 2, 1})},
        {"CarriageReturnsAndTrimmedSeparator", "1 2\r\n2 1\r\n --- \r\n2 1\r\n1 2\r\n",
         Matrix(2, 2, {1, 2, 2, 1}), Matrix(2, 2, {2, 1, 1, 2})},
        {"BadCellsReadAsZeroOrClamp", "abc -4 35 +7 0 -0 + 5x 99999999999999999999",
         Matrix(1, 9, {0, 0, 21, 7, 0, 0, 0, 0, 21}), Matrix(1, 9, {0, 0, 21, 7, 0, 0, 0, 0, 21})},
        {"UnicodeSpacesTrimLikeAnyOther",
         "\xC2\xA0"
         "1 2\xE3\x80\x80\n---\n2 1",
         Matrix(1, 2, {1, 2}), Matrix(1, 2, {2, 1})},
        {"ByteOrderMarkIsNotPartOfTheFirstCell",
         "\xEF\xBB\xBF"
         "4 5\n---\n5 4",
         Matrix(1, 2, {4, 5}), Matrix(1, 2, {5, 4})},
    };
    return cases;
}

class LevelDataParse : public ::testing::TestWithParam<ParseCase> {};

} // namespace

TEST_P(LevelDataParse, ReadsBothMatrices) {
    const ParseCase& c = GetParam();
    auto level = LevelData::Parse(c.text, "test");
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->Rows(), c.complete.Rows());
    EXPECT_EQ(level->Columns(), c.complete.Columns());
    EXPECT_EQ(level->CompleteMatrix(), c.complete);
    EXPECT_EQ(level->ShuffleMatrix(), c.shuffle);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LevelDataParse, ::testing::ValuesIn(ParseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct LevelDataFailures : ::testing::Test {
    TestApp app;
};

TEST_F(LevelDataFailures, FollowTheFailureTable) {
    struct Case {
        const char* text;
        const char* warning;
    };
    // Empty text counts as a level that was not found, while text with only blank lines was found
    // but has no data. A leading separator leaves the Complete part empty, and the Shuffle row
    // after it does not stand in.
    const Case cases[] = {
        {"", "[LevelData] Level not found: Levels/LevelX"},
        {"\n\n  \t\n", "[LevelData] Level has no Complete data."},
        {"---\n1 2\n", "[LevelData] Level has no Complete data."},
        {"\n \n---\n", "[LevelData] Level has no Complete data."},
    };
    for (const Case& c : cases) {
        // Three cases expect the same warning, so without clearing, an earlier one could satisfy a
        // later check.
        app.Log().Clear();
        EXPECT_FALSE(LevelData::Parse(c.text, "Levels/LevelX").has_value()) << c.text;
        EXPECT_TRUE(app.Log().Contains(c.warning)) << c.text;
    }
}

TEST_F(LevelDataFailures, AMatrixTooLargeForAnyDeviceIsRefused) {
    // 2048 rows of one cell and one row of 1024: rows x widest row is past the limit.
    std::string text(2048 * 2, '\n');
    // Every even position becomes a cell and the newlines between them stay, which gives 2048
    // rows.
    for (std::size_t i = 0; i < text.size(); i += 2)
        text[i] = '1';
    for (int i = 0; i < 1024; ++i)
        text += "1 ";
    // The text holds only 3072 cells, but filling each row to the widest would need 2049 x 1024 =
    // 2098176, about twice the limit. The refusal must log its own warning and not the one for
    // missing data.
    EXPECT_FALSE(LevelData::Parse(text, "big").has_value());
    EXPECT_TRUE(app.Log().Contains("[LevelData] Level matrix too large: 2049x1024 cells (limit 1048576)."));
    EXPECT_FALSE(app.Log().Contains("[LevelData] Level has no Complete data."));
}

TEST_F(LevelDataFailures, LoadFromResourcesReadsTheShippedFirstLevelAndWarnsForAMissingOne) {
    auto first = LevelData::LoadFromResources(1);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Rows(), 3);
    EXPECT_EQ(first->Columns(), 3);

    EXPECT_FALSE(LevelData::LoadFromResources(99999).has_value());
    EXPECT_TRUE(app.Log().Contains("[LevelData] Level not found: Levels/Level99999_Complete"));
}

TEST(LevelDataCells, LookupsOutsideOrWithoutAMatrixGiveZeroAndStoredValuesAreClamped) {
    // The matrix itself keeps -3 and 30. The lookup does the clamping, to 0 and 21, and also
    // answers 0 for a null matrix or a position outside it.
    LevelMatrix m = Matrix(1, 3, {-3, 7, 30});
    EXPECT_EQ(LevelData::GetBlockIndexFromMatrix(nullptr, 0, 0), 0);
    EXPECT_EQ(LevelData::GetBlockIndexFromMatrix(&m, 0, 0), 0);
    EXPECT_EQ(LevelData::GetBlockIndexFromMatrix(&m, 0, 1), 7);
    EXPECT_EQ(LevelData::GetBlockIndexFromMatrix(&m, 0, 2), 21);
    EXPECT_EQ(LevelData::GetBlockIndexFromMatrix(&m, 1, 0), 0);
    EXPECT_EQ(LevelData::GetBlockIndexFromMatrix(&m, 0, 3), 0);
    EXPECT_EQ(LevelData::GetBlockIndexFromMatrix(&m, -1, 0), 0);

    LevelData level(1, 3, m, std::nullopt);
    EXPECT_EQ(level.GetShuffleBlockIndex(0, 1), 7); // no Shuffle part: the Complete matrix stands in
    EXPECT_EQ(level.GetCompleteBlockIndex(0, 2), 21);
}

TEST(LevelDataCells, ParseMatrixReadsOnlyItsRangeAndGivesNoneForBlankLines) {
    std::vector<std::string_view> lines = {"1 2", "", "3 4", "5 6"};
    auto m = LevelData::ParseMatrix(lines, 1, 3);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(*m, Matrix(1, 2, {3, 4}));
    EXPECT_FALSE(LevelData::ParseMatrix(lines, 1, 2).has_value());
    EXPECT_FALSE(LevelData::ParseMatrix(lines, 3, 1).has_value());
}
