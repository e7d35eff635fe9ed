// levelkit::Solver — finds a tap sequence that finishes a level, to prove it can be finished.
//
// Greedy and bounded: whenever an empty tile has a matching block anywhere (tray runs first, then
// the largest board group), move those blocks there; otherwise park the misplaced board group that
// frees the most useful tiles in the tray. With as many blocks as tiles of every colour this always
// finishes: a tile is empty exactly when a block is in the tray or on a gap, and such a block is a
// matching candidate, so a move is always there until the board is won. The bound is a safety net
// for levels that break that rule.
#pragma once

#include "levelkit/Level.h"
#include "levelkit/Place.h"

#include <string>
#include <vector>

namespace levelkit {

struct SolverOptions {
    int trayRows = 1; // the tray a level starts with; bought rows are not counted on
    int tapLimit = 0; // 0: four taps per block, enough for every block to visit the tray once
};

struct Solution {
    bool finished = false;
    std::vector<Place> taps;
    int parkings = 0;      // moves of a board group into the tray
    int placements = 0;    // moves of blocks onto their tiles
    int peakTraySlots = 0; // the most tray slots in use at once
    std::string failure;   // why it stopped, when not finished
};

class Solver {
public:
    static Solution Solve(const Level& level, const SolverOptions& options = {});
};

} // namespace levelkit
