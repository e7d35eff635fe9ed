/*
 * Runs the level tools on small hand-written levels and on random boards. A level is text: the
 * finished picture, a line of dashes, then the blocks as they start. ParsedLevel turns it into a
 * Level, and the solver, validator or tutorial check then works on it. Problem lists are joined
 * into one string, so a test can search for a piece of the expected wording. The shuffler tests go
 * the other way: they make a picture, shuffle it and hand the result to the validator.
 */
#include "levelkit/Board.h"
#include "levelkit/LevelText.h"
#include "levelkit/LevelValidator.h"
#include "levelkit/Rng.h"
#include "levelkit/Shuffler.h"
#include "levelkit/Solver.h"
#include "levelkit/TutorialCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace levelkit;

namespace {

// Drops the parser's problem list. Text that yields no level makes value() throw, which fails the
// test at once.
Level ParsedLevel(std::string_view text) {
    return LevelText::Parse(text).level.value();
}

// Ends each problem with a line break, so an empty list gives empty text and a search for any
// wording then fails.
std::string LinesText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The solver's taps, replayed on a fresh board, must really win it.
void ExpectFinishes(const Level& level, int trayRows = 1) {
    const Solution solution = Solver::Solve(level, {trayRows, 0});
    // ASSERT leaves just this helper, which has to return void for it, and the calling test goes
    // on. Stopping here keeps the taps of an unfinished solution from being replayed.
    ASSERT_TRUE(solution.finished) << solution.failure;
    // The board gets the same number of tray rows the solver planned with; taps worked out for
    // more room might not fit in less.
    Board board(level, trayRows);
    for (const Place& tap : solution.taps) {
        board.Tap(tap);
    }
    EXPECT_TRUE(board.IsWon());
}

// The name becomes part of the test's name, so it must be unique in its table and hold no spaces
// or punctuation.
struct SolveCase {
    const char* name;
    const char* text;
};

// Each level is awkward in its own way. In ThreeWayRotation the 1s start where the 2s belong, the
// 2s where the 3s belong and the 3s where the 1s belong, so no colour can go home until another
// has been lifted away.
const SolveCase Finishable[] = {
    {"SwappedPairs", "1 2 0\n2 1 3\n---\n2 1 0\n1 2 3\n"},
    // Two groups of 14 are larger than the 12 slots a level starts with: they park in parts.
    {"GroupsLargerThanTheTray", "1 1 1 1 1 1 1 1 1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n---\n"
                                "2 2 2 2 2 2 2 2 2 2 2 2 2 2 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"},
    {"BlockStartingOnAGap", "1 0\n2 2\n---\n0 1\n2 2\n"},
    {"ThreeWayRotation", "1 2 3\n1 2 3\n---\n3 1 2\n3 1 2\n"},
};

class LevelSolverFinishes : public testing::TestWithParam<SolveCase> {};

TEST_P(LevelSolverFinishes, AndItsTapsWinTheBoard) {
    ExpectFinishes(ParsedLevel(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelSolverFinishes, testing::ValuesIn(Finishable),
                         [](const testing::TestParamInfo<SolveCase>& info) {
                             return std::string(info.param.name);
                         });

// The picture needs one 1 and one 2, but the blocks are two 2s, so the tile of colour 1 can never
// be filled. The solver must return with a reason, which ExpectFinishes prints for a level it
// could not finish.
TEST(LevelSolver, StopsOnALevelWithTooFewBlocksOfAColour) {
    const Solution solution = Solver::Solve(ParsedLevel("1 2\n---\n2 2\n"));
    EXPECT_FALSE(solution.finished);
    EXPECT_FALSE(solution.failure.empty());
}

// Each bad level is paired with a piece of the report it must cause. In "1 2" over "1 2" the
// colour counts agree, but every block is already home, so there is nothing left to play.
TEST(LevelValidator, RejectsLevelsThatCannotBeWon) {
    const std::pair<const char*, const char*> cases[] = {
        {"1 2\n---\n2 2\n", "colour 1 (Blue) has 1 tiles but 0 blocks"},
        {"1 2\n---\n1 2\n", "starts solved"},
        {"1 0\n---\n0 0\n", "colour 1 (Blue) has 1 tiles but 0 blocks"},
        {"0 0\n---\n0 0\n", "no tiles"},
    };
    for (const auto& [text, problem] : cases) {
        const std::string found = LinesText(LevelValidator::CheckText(text, 100));
        EXPECT_NE(found.find(problem), std::string::npos) << text << "gave:\n" << found;
    }
    // The counterpart to the table: the 2s start at home and the 1 starts over a gap, yet no
    // problem may be reported. A validator that refused everything would fail here.
    EXPECT_TRUE(LevelValidator::CheckText("1 0\n2 2\n---\n0 1\n2 2\n", 100).empty());
}

// A random picture of `colors` colours with a few gaps, rows * columns cells.
std::vector<int> RandomPicture(int rows, int columns, int colors, uint64_t seed) {
    Rng rng(seed);
    std::vector<int> cells(static_cast<size_t>(rows * columns));
    for (int& cell : cells) {
        // Zero means a gap, so the drawn colour is moved up by one to keep it from being read as
        // one.
        cell = rng.Chance(0.1) ? 0 : 1 + rng.Below(colors);
    }
    return cells;
}

// Gaps are counted too, under key 0, so comparing two maps also compares the number of empty
// cells.
std::map<int, int> Counts(const std::vector<int>& cells) {
    std::map<int, int> counts;
    for (int value : cells) {
        ++counts[value];
    }
    return counts;
}

TEST(LevelShuffler, KeepsColourCountsAndGapsAndMovesNoBlockHome) {
    // Rows, columns, colours and level number. The level number picks the shuffle settings and
    // also seeds the picture, so each run sees the same boards.
    const std::tuple<int, int, int, int> boards[] = {
        {4, 4, 2, 2}, {9, 9, 4, 12}, {18, 18, 7, 30}, {30, 30, 12, 42}};
    for (const auto& [rows, columns, colors, levelNumber] : boards) {
        const std::vector<int> tiles =
            RandomPicture(rows, columns, colors, static_cast<uint64_t>(levelNumber));
        const ShuffleSettings settings = Shuffler::SettingsForLevel(levelNumber, rows * columns, 7);
        const std::vector<int> blocks = Shuffler::Shuffle(tiles, rows, columns, settings);
        SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));

        EXPECT_EQ(Counts(blocks), Counts(tiles));
        int moved = 0;
        for (size_t cell = 0; cell < tiles.size(); ++cell) {
            // Equal counts would still allow a gap to trade places with a block; this comparison
            // pins every gap to its cell.
            EXPECT_EQ(tiles[cell] == 0, blocks[cell] == 0) << "cell " << cell;
            moved += blocks[cell] != tiles[cell] ? 1 : 0;
        }
        // Since the counts are equal, a single changed cell is impossible: if one block leaves its
        // colour's place, at least one other cell differs too. Two is therefore the smallest real
        // shuffle.
        EXPECT_GE(moved, 2);
        const Level level{rows, columns, tiles, blocks};
        EXPECT_TRUE(LevelValidator::CheckLevel(level).empty())
            << LinesText(LevelValidator::CheckLevel(level));
        EXPECT_EQ(Shuffler::Shuffle(tiles, rows, columns, settings), blocks) << "same seed, same level";
    }
}

// Both calls use 324 cells and the same last argument, so the level number alone makes the
// difference. The misplaced share must really grow, while the largest patch may stay equal.
TEST(LevelShuffler, LaterLevelsMoveMoreOfTheBoardInSmallerPatches) {
    const ShuffleSettings early = Shuffler::SettingsForLevel(2, 324, 1);
    const ShuffleSettings late = Shuffler::SettingsForLevel(200, 324, 1);
    EXPECT_LT(early.misplacedShare, late.misplacedShare);
    EXPECT_GE(early.maxPatch, late.maxPatch);
    EXPECT_LE(late.maxPatch, 12) << "a patch must fit the one tray row a level starts with";
}

// Three cells of each colour trade places exactly: every 10 tile starts under a 5 and every 5 tile
// under a 10, while the gaps stay put. No block starts at home.
const char* const Tulip = "10 10 10\n5 5 0\n0 5 0\n---\n5 5 5\n10 10 0\n0 10 0\n";

TEST(LevelTutorial, EveryTapTheStepsAllowLeadsToTheWin) {
    EXPECT_TRUE(TutorialCheck::Check(ParsedLevel(Tulip)).empty())
        << LinesText(TutorialCheck::Check(ParsedLevel(Tulip)));
}

struct TutorialCase {
    const char* name;
    const char* text;
    const char* problem;
};

// Each level breaks one condition of the tutorial. In ThirdColour both 13s are already home and
// need no move, yet the colour's mere presence must be reported.
const TutorialCase BrokenTutorials[] = {
    // A green block already at home passes the first step but selects nothing: no tile ever frees up.
    {"CollapsedGreenStallsTheTutorial", "10 10 10\n5 5 0\n0 5 0\n---\n5 5 10\n10 5 0\n0 10 0\n", "locks"},
    // Two green groups: only one reaches the tray, so the six steps leave the level unsolved.
    {"SplitGreenGroupEndsUnsolved", "10 5 0 10 5\n---\n5 10 0 5 10\n", "unsolved"},
    {"ThirdColour", "10 13\n5 13\n---\n5 13\n10 13\n", "only use green and pink"},
};

class LevelTutorialBroken : public testing::TestWithParam<TutorialCase> {};

TEST_P(LevelTutorialBroken, IsReported) {
    const std::string found = LinesText(TutorialCheck::Check(ParsedLevel(GetParam().text)));
    // If the check reports nothing, the joined text is empty and the search fails, so a broken
    // level that passes as good is caught as well.
    EXPECT_NE(found.find(GetParam().problem), std::string::npos) << found;
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelTutorialBroken, testing::ValuesIn(BrokenTutorials),
                         [](const testing::TestParamInfo<TutorialCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
