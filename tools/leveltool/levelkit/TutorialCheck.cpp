/*
 * Searches depth-first through every tap sequence the tutorial permits, starting from the level's
 * opening board, and returns what goes wrong as text. Check first turns away levels with other
 * colours, then Walk::Visit asks AllowedTaps for the current step's taps, plays each on a copy of
 * the board and recurses with the next step. One Walk is shared by the whole search: its set of
 * seen states stops repeated work, and its flags keep each kind of failure to one message.
 */
#include "levelkit/TutorialCheck.h"

#include "levelkit/Board.h"

#include <set>

namespace levelkit {

namespace {

constexpr int StepCount = 6;
constexpr size_t StateLimit = 200000; // the tutorial level is small; this only stops a runaway

enum class Wanted { BlockOfColor, EmptySlot, EmptyTile };

struct Step {
    Wanted wanted;
    bool green; // for BlockOfColor: green or pink
    const char* text;
};

// Order is the tutorial's order, since Visit indexes this by step. StepCount must match the
// entries: a larger count would compile and leave zeroed steps with a null text.
constexpr Step Steps[StepCount] = {
    {Wanted::BlockOfColor, true, "tap a green block"}, {Wanted::EmptySlot, false, "tap a tray slot"},
    {Wanted::BlockOfColor, false, "tap a pink block"}, {Wanted::EmptyTile, false, "tap an empty tile"},
    {Wanted::BlockOfColor, true, "tap a green block"}, {Wanted::EmptyTile, false, "tap an empty tile"},
};

// A slot that holds a block is hit as that block, so only empty slots answer the slot step.
std::vector<Place> AllowedTaps(const Board& board, const Step& step, int color) {
    std::vector<Place> taps;
    for (int cell = 0; cell < board.Rows() * board.Columns(); ++cell) {
        // On an EmptySlot step both branches are false for every cell, so only the tray loop below
        // can add taps.
        const bool wanted = step.wanted == Wanted::BlockOfColor
                                ? board.BlockColor(cell) == color
                                : step.wanted == Wanted::EmptyTile && board.IsEmptyTile(cell);
        if (wanted) {
            taps.push_back({Area::Board, cell});
        }
    }
    for (int slot = 0; slot < static_cast<int>(board.Slots().size()); ++slot) {
        const int held = board.Slots()[slot];
        const bool wanted = step.wanted == Wanted::BlockOfColor
                                ? held == color
                                : step.wanted == Wanted::EmptySlot && held == 0;
        if (wanted) {
            taps.push_back({Area::Tray, slot});
        }
    }
    return taps;
}

// Identifies a search state. The selection is included because equal boards with different
// selections can answer the next tap differently. The commas keep colours 1,12 apart from 11,2.
std::string Key(int step, const Board& board) {
    std::string key = std::to_string(step) + ':';
    for (int cell = 0; cell < board.Rows() * board.Columns(); ++cell) {
        key += std::to_string(board.BlockColor(cell)) + ',';
    }
    key += '|';
    for (int color : board.Slots()) {
        key += std::to_string(color) + ',';
    }
    key += '|';
    for (const Place& place : board.Selection()) {
        key += std::to_string(static_cast<int>(place.area)) + '/' + std::to_string(place.index) + ',';
    }
    return key;
}

// Walks every path of allowed taps, reporting the first path of each kind of failure.
struct Walk {
    int green;
    int pink;
    std::set<std::string> seen;
    std::vector<std::string> problems;
    bool foundUnsolved = false;
    bool foundLock = false;
    bool tooMany = false;

    void Visit(const Board& board, int step, const std::string& path) {
        // A repeated state is dropped because its first visit already covers everything reachable
        // from it.
        if (tooMany || !seen.insert(Key(step, board)).second) {
            return;
        }
        // Setting tooMany also makes the calls still looping higher up the recursion return at
        // once, so this is reported once and the search stays incomplete.
        if (seen.size() > StateLimit) {
            tooMany = true;
            problems.push_back("too many tutorial paths to check; keep the first level small");
            return;
        }
        // The win is tested only here, so a board solved early must still get through the
        // remaining steps.
        if (step == StepCount) {
            if (!board.IsWon() && !foundUnsolved) {
                foundUnsolved = true;
                problems.push_back("the tutorial ends with the level unsolved after: " + path);
            }
            return;
        }
        const Step& rule = Steps[step];
        const std::vector<Place> taps = AllowedTaps(board, rule, rule.green ? green : pink);
        if (taps.empty()) {
            if (foundLock) {
                return;
            }
            foundLock = true;
            problems.push_back(
                "step " + std::to_string(step + 1) + " (" + rule.text +
                ") has no tap to take, so the tutorial locks; after: " + (path.empty() ? "start" : path));
            return;
        }
        for (const Place& tap : taps) {
            // Each tap gets its own copy, so sibling taps all start from the same board.
            Board next = board;
            next.Tap(tap);
            // Cells read as zero-based row,column: with 5 columns, index 13 becomes "cell 2,3".
            const std::string where = tap.area == Area::Tray
                                          ? "slot " + std::to_string(tap.index)
                                          : "cell " + std::to_string(tap.index / board.Columns()) + "," +
                                                std::to_string(tap.index % board.Columns());
            Visit(next, step + 1, path.empty() ? where : path + " > " + where);
        }
    }
};

} // namespace

std::vector<std::string> TutorialCheck::Check(const Level& level, int greenIndex, int pinkIndex) {
    Walk walk{greenIndex, pinkIndex, {}, {}};
    for (int cell = 0; cell < level.CellCount(); ++cell) {
        // Both the target and the starting layout are checked; 0 passes as no colour. The first
        // stray colour ends the check before any walk.
        for (int value : {level.complete[cell], level.shuffle[cell]}) {
            if (value != 0 && value != greenIndex && value != pinkIndex) {
                walk.problems.push_back("the tutorial level may only use green and pink, but cell " +
                                        std::to_string(cell / level.columns) + "," +
                                        std::to_string(cell % level.columns) + " has colour " +
                                        std::to_string(value));
                return walk.problems;
            }
        }
    }
    walk.Visit(Board(level), 0, "");
    return walk.problems;
}

} // namespace levelkit
