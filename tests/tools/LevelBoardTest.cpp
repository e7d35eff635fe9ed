#include "levelkit/Board.h"
#include "levelkit/LevelText.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace levelkit;

namespace {

Level Parsed(std::string_view text) {
    return LevelText::Parse(text).level.value();
}

Place Cell(const Board& board, int row, int column) {
    return {Area::Board, row * board.Columns() + column};
}

Place Slot(int slot) {
    return {Area::Tray, slot};
}

std::vector<Place> Cells(const Board& board, std::initializer_list<std::pair<int, int>> cells) {
    std::vector<Place> places;
    for (const auto& [row, column] : cells) {
        places.push_back(Cell(board, row, column));
    }
    return places;
}

std::vector<int> Row(const Board& board, int row) {
    std::vector<int> blocks;
    for (int column = 0; column < board.Columns(); ++column) {
        blocks.push_back(board.BlockColor(row * board.Columns() + column));
    }
    return blocks;
}

TEST(LevelBoard, GroupsJoinDiagonallyButNotThroughCollapsedBlocks) {
    // Loose 1s on a diagonal; on the top right a collapsed 1 stands between two loose ones.
    Board board(Parsed("2 2 2 2 1 2\n2 2 2 2 2 2\n2 2 2 2 2 2\n---\n"
                       "1 2 2 1 1 1\n2 1 2 2 2 2\n2 2 1 2 2 2\n"));
    board.Tap(Cell(board, 0, 0));
    EXPECT_EQ(board.Selection(), Cells(board, {{0, 0}, {1, 1}, {2, 2}}));

    board.Tap(Cell(board, 0, 3)); // the collapsed 1 at (0, 4) neither joins nor bridges to (0, 5)
    EXPECT_EQ(board.Selection(), Cells(board, {{0, 3}}));
}

TEST(LevelBoard, TappingASelectedBlockClearsAndTheNextTapSelectsAgain) {
    Board board(Parsed("1 2\n---\n2 1\n"));
    board.Tap(Cell(board, 0, 0));
    ASSERT_EQ(board.Selection().size(), 1u);
    board.Tap(Cell(board, 0, 0));
    EXPECT_TRUE(board.Selection().empty());
    board.Tap(Cell(board, 0, 0));
    EXPECT_EQ(board.Selection().size(), 1u);
}

TEST(LevelBoard, ACollapsedBlockCannotBeSelected) {
    Board board(Parsed("1 2\n---\n1 2\n"));
    board.Tap(Cell(board, 0, 0));
    EXPECT_TRUE(board.Selection().empty());
}

TEST(LevelBoard, OnlyAsManyBlocksAsConnectedEmptyTilesMoveInSelectionOrder) {
    // Five loose 1s below three empty 1-tiles and two empty 2-tiles.
    Board board(Parsed("1 1 1 2 2\n2 2 2 2 2\n---\n0 0 0 0 0\n1 1 1 1 1\n"));
    board.Tap(Cell(board, 1, 0));
    ASSERT_EQ(board.Selection(), Cells(board, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}));

    board.Tap(Cell(board, 0, 3)); // a tile of another colour: nothing moves, the selection stays
    EXPECT_EQ(board.Selection().size(), 5u);
    EXPECT_EQ(Row(board, 1), (std::vector<int>{1, 1, 1, 1, 1}));

    board.Tap(Cell(board, 0, 2));
    EXPECT_EQ(Row(board, 0), (std::vector<int>{1, 1, 1, 0, 0}));
    EXPECT_EQ(Row(board, 1), (std::vector<int>{0, 0, 0, 1, 1}));
    EXPECT_TRUE(board.Selection().empty());
    EXPECT_TRUE(board.IsCollapsed(0));
}

TEST(LevelBoard, ATrayWithTwoFreeSlotsTakesTwoOfFiveAndLeavesThree) {
    // Ten loose 1s fill ten slots; then five loose 3s meet the two slots left.
    Board board(Parsed("2 2 2 2 2 2 2 2 2 2\n4 4 4 4 4 0 0 0 0 0\n---\n"
                       "1 1 1 1 1 1 1 1 1 1\n3 3 3 3 3 0 0 0 0 0\n"));
    board.Tap(Cell(board, 0, 0));
    board.Tap(Slot(5));
    ASSERT_EQ(board.FreeSlotCount(), 2);

    board.Tap(Cell(board, 1, 0));
    board.Tap(Slot(11));
    EXPECT_EQ(board.FreeSlotCount(), 0);
    EXPECT_EQ(Row(board, 1), (std::vector<int>{0, 0, 3, 3, 3, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(board.Selection().empty());

    board.Tap(Cell(board, 1, 2));
    board.Tap(Slot(0)); // an occupied slot is a tap on its block, not a place to send blocks
    EXPECT_EQ(Row(board, 1), (std::vector<int>{0, 0, 3, 3, 3, 0, 0, 0, 0, 0}));
}

struct SortCase {
    const char* name;
    std::vector<int> parkOrder; // board columns whose single block is sent to the tray, in order
    std::vector<int> slots;     // the first slots afterwards
};

// Single blocks of colours 3 and 5 taking turns, each on a tile of colour 9.
const SortCase SortCases[] = {
    {"SplitColourIsJoined", {0, 1, 2}, {3, 3, 5}},
    {"RunsOutOfColourOrderStay", {1, 3, 0}, {5, 5, 3}},
};

class LevelBoardTraySort : public testing::TestWithParam<SortCase> {};

TEST_P(LevelBoardTraySort, ReSortsOnlyWhenAColourIsSplit) {
    Board board(Parsed("9 9 9 9\n---\n3 5 3 5\n"));
    for (int column : GetParam().parkOrder) {
        board.Tap(Cell(board, 0, column));
        board.Tap(Slot(11));
    }
    std::vector<int> first(board.Slots().begin(), board.Slots().begin() + 3);
    EXPECT_EQ(first, GetParam().slots);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelBoardTraySort, testing::ValuesIn(SortCases),
                         [](const testing::TestParamInfo<SortCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(LevelBoard, ATrayRunCrossesFromOneRowToTheNext) {
    Board board(Parsed("9 9 9 9 9 9 9 9 9 9 9 9 9\n---\n1 1 1 1 1 1 1 1 1 1 1 2 2\n"), 2);
    board.Tap(Cell(board, 0, 0));
    board.Tap(Slot(0));
    board.Tap(Cell(board, 0, 11));
    board.Tap(Slot(20));
    ASSERT_EQ(board.Slots()[10], 1);
    ASSERT_EQ(board.Slots()[11], 2);
    ASSERT_EQ(board.Slots()[12], 2);
    board.Tap(Slot(12));
    EXPECT_EQ(board.Selection(), (std::vector<Place>{Slot(12), Slot(11)}));
}

TEST(LevelBoard, IsWonOnlyWhenTheTrayIsEmptyAgain) {
    Board board(Parsed("1 2\n---\n2 1\n"));
    board.Tap(Cell(board, 0, 0));
    board.Tap(Slot(0)); // the 2 waits in the tray; its tile is free for the 1
    board.Tap(Cell(board, 0, 1));
    board.Tap(Cell(board, 0, 0));
    EXPECT_FALSE(board.IsWon());
    board.Tap(Slot(0));
    board.Tap(Cell(board, 0, 1));
    EXPECT_TRUE(board.IsWon());
}

} // namespace
