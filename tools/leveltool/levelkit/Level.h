// levelkit::Level — one puzzle level: the solved picture (tiles) and the starting position (blocks).
//
// Both matrices have the same size and are stored row by row, top row first. Cell value 0 means no
// tile (a gap in the board) or no block; 1 to MaxColorIndex is a colour index.
#pragma once

#include <vector>

namespace levelkit {

inline constexpr int MaxColorIndex = 21;

struct Level {
    int rows = 0;
    int columns = 0;
    std::vector<int> complete; // rows * columns colour indices of the tiles
    std::vector<int> shuffle;  // rows * columns colour indices of the blocks at the start

    int CellCount() const { return rows * columns; }
    int Cell(int row, int column) const { return row * columns + column; }
    bool StartsSolved() const; // no block stands off a tile of its colour, so no tap can pick one up
};

} // namespace levelkit
