/*
 * Plays a level greedily on a Board and records the taps. Each turn lists the loose groups, takes
 * the best placement onto empty tiles, and parks a group in the tray only when nothing can be
 * placed. A move is two taps, pick then target, and its effect is compared with the plan before
 * the next turn. Moves are never taken back, so a failure does not prove that the level cannot be
 * finished.
 */
#include "levelkit/Solver.h"

#include "levelkit/Board.h"

#include <algorithm>

namespace levelkit {

namespace {

// A value of -1 means that no move was found. A parking worth 0 is still a move, which is why
// Solve tests placements with > 0 but parkings with < 0.
struct Move {
    Place pick;     // the block tapped to select the movers
    Place target;   // the empty tile or slot tapped to send them
    int value = -1; // how many blocks it moves (parking: how many it lets move next)
};

// Counts the blocks on the board and in the tray, including those already collapsed; the default
// tap limit is built on this.
int CountBlocks(const Board& board) {
    int count = 0;
    for (int cell = 0; cell < board.Rows() * board.Columns(); ++cell) {
        count += board.BlockColor(cell) != 0 ? 1 : 0;
    }
    for (int color : board.Slots()) {
        count += color != 0 ? 1 : 0;
    }
    return count;
}

int CountCollapsed(const Board& board) {
    int count = 0;
    for (int cell = 0; cell < board.Rows() * board.Columns(); ++cell) {
        count += board.IsCollapsed(cell) ? 1 : 0;
    }
    return count;
}

// Every board group of blocks that are not collapsed, each once, found from its first cell.
std::vector<std::vector<int>> LooseGroups(const Board& board) {
    std::vector<std::vector<int>> groups;
    std::vector<bool> seen(static_cast<size_t>(board.Rows() * board.Columns()), false);
    for (int cell = 0; cell < board.Rows() * board.Columns(); ++cell) {
        if (seen[cell] || board.BlockColor(cell) == 0 || board.IsCollapsed(cell)) {
            continue;
        }
        std::vector<int> group = board.ConnectedBlocks(cell);
        // Marking the whole group keeps its other cells from starting the same group again.
        for (int member : group) {
            seen[member] = true;
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// Tray runs go first: their blocks cost slots while they wait. Otherwise the board group that fills
// the most tiles in one move.
Move BestPlacement(const Board& board, const std::vector<std::vector<int>>& groups) {
    Move bestFromTray;
    Move bestFromBoard;
    std::vector<bool> seen(static_cast<size_t>(board.Rows() * board.Columns()), false);
    for (int cell = 0; cell < board.Rows() * board.Columns(); ++cell) {
        if (seen[cell] || !board.IsEmptyTile(cell)) {
            continue;
        }
        const std::vector<int> tiles = board.ConnectedEmptyTiles(cell);
        for (int tile : tiles) {
            seen[tile] = true;
        }
        // The first tile's colour stands for the whole region found from it.
        const int color = board.TileColor(cell);
        const int room = static_cast<int>(tiles.size());
        const auto slot = std::find(board.Slots().begin(), board.Slots().end(), color);
        if (slot != board.Slots().end()) {
            const int index = static_cast<int>(slot - board.Slots().begin());
            // The smaller side limits the move: a run of 5 facing 3 empty tiles scores 3.
            const int value = std::min(room, static_cast<int>(board.TrayRun(index).size()));
            if (value > bestFromTray.value) {
                bestFromTray = {{Area::Tray, index}, {Area::Board, cell}, value};
            }
        }
        for (const std::vector<int>& group : groups) {
            const int value = std::min(room, static_cast<int>(group.size()));
            // The strict comparison keeps the first of equal candidates, so the same board leads
            // to the same move.
            if (board.BlockColor(group.front()) == color && value > bestFromBoard.value) {
                bestFromBoard = {{Area::Board, group.front()}, {Area::Board, cell}, value};
            }
        }
    }
    // One block from the tray wins over six from the board. With neither found, the result still
    // carries -1 and Solve turns to parking.
    return bestFromTray.value > 0 ? bestFromTray : bestFromBoard;
}

// Scores a group by how many blocks could land on the tiles it would free, counting only blocks
// that stay behind; ties go to the group that parks more blocks in one move.
Move BestParking(const Board& board, const std::vector<std::vector<int>>& groups) {
    Move best;
    const int freeSlots = board.FreeSlotCount();
    if (freeSlots == 0) {
        return best;
    }
    // Blocks waiting per colour, on the board and in the tray. Empty slots hold 0 and add nothing.
    std::vector<int> loose(MaxColorIndex + 1, 0);
    for (const std::vector<int>& group : groups) {
        loose[board.BlockColor(group.front())] += static_cast<int>(group.size());
    }
    for (int color : board.Slots()) {
        loose[color] += color != 0 ? 1 : 0;
    }
    int bestParked = 0;
    for (const std::vector<int>& group : groups) {
        const int parked = std::min(freeSlots, static_cast<int>(group.size()));
        std::vector<int> freed(MaxColorIndex + 1, 0);
        // When the tray cannot take the whole group, its first members stand for the blocks that
        // leave.
        for (int i = 0; i < parked; ++i) {
            ++freed[board.TileColor(group[i])];
        }
        const int own = board.BlockColor(group.front());
        int value = 0;
        for (int color = 1; color <= MaxColorIndex; ++color) {
            // Blocks parked by this move cannot fill the freed tiles at once, so they are taken
            // off their own colour. Freeing 3 green tiles while 2 green blocks wait scores 2.
            const int waiting = loose[color] - (color == own ? parked : 0);
            value += std::min(freed[color], std::max(waiting, 0));
        }
        // Starting from -1 lets a group worth 0 win, so a free slot and a loose group are enough
        // to get a move.
        if (value > best.value || (value == best.value && parked > bestParked)) {
            best = {{Area::Board, group.front()}, {Area::Tray, board.FirstFreeSlot()}, value};
            bestParked = parked;
        }
    }
    return best;
}

} // namespace

Solution Solver::Solve(const Level& level, const SolverOptions& options) {
    Solution solution;
    Board board(level, options.trayRows);
    const int blocks = CountBlocks(board);
    // 10 blocks allow 44 taps, which is 22 moves. The limit ends a game that keeps parking and
    // placing without getting done.
    const int tapLimit = options.tapLimit > 0 ? options.tapLimit : 4 * blocks + 4;
    while (!board.IsWon()) {
        // Both taps of the coming move must fit, so the limit is never passed halfway through a
        // pair.
        if (static_cast<int>(solution.taps.size()) + 2 > tapLimit) {
            solution.failure = "gave up after " + std::to_string(solution.taps.size()) + " taps";
            return solution;
        }
        const std::vector<std::vector<int>> groups = LooseGroups(board);
        Move move = BestPlacement(board, groups);
        const bool placing = move.value > 0;
        if (!placing) {
            move = BestParking(board, groups);
        }
        if (move.value < 0) {
            solution.failure = board.FreeSlotCount() == 0
                                   ? "the tray is full and no block can reach its tile"
                                   : "no block is left to move, yet the level is not won";
            return solution;
        }
        // Taken before the taps, as the check below needs both states.
        const int collapsedBefore = CountCollapsed(board);
        const int freeSlotsBefore = board.FreeSlotCount();
        board.Tap(move.pick);
        board.Tap(move.target);
        solution.taps.push_back(move.pick);
        solution.taps.push_back(move.target);
        // A placement must raise the number of collapsed blocks and a parking must use up slots. A
        // selection still held also counts as a failure, since the next pair has to start with
        // nothing selected.
        const bool moved =
            placing ? CountCollapsed(board) > collapsedBefore : board.FreeSlotCount() < freeSlotsBefore;
        if (!moved || !board.Selection().empty()) {
            solution.failure = "a planned move did not happen (the rules and the planner disagree)";
            return solution;
        }
        ++(placing ? solution.placements : solution.parkings);
        // Measured after each move, so the peak includes slots that a later placement empties
        // again.
        solution.peakTraySlots =
            std::max(solution.peakTraySlots, static_cast<int>(board.Slots().size()) - board.FreeSlotCount());
    }
    solution.finished = true;
    return solution;
}

} // namespace levelkit
