/*
 * Finds the largest square cell whose board, margins included, fits the side limit, then derives
 * the picture size from it.
 */
#include "levelkit/PreviewLayout.h"

#include <algorithm>

namespace levelkit {

namespace {

int MarginFor(int cellPixels) {
    return std::max(1, cellPixels / 4);
}

} // namespace

PreviewLayout PreviewLayout::ForBoard(int rows, int columns, int maxSide) {
    if (rows <= 0 || columns <= 0) {
        return {};
    }
    const int longest = std::max(rows, columns);
    maxSide = std::max(maxSide, 1);
    int cell = std::max(MinCellPixels, maxSide / longest);
    // The margin shrinks with the cell, so both are tried together: 10 cells in 512 start at 51
    // and end at 48 (480 + 24).
    while (cell > MinCellPixels && longest * cell + 2 * MarginFor(cell) > maxSide) {
        --cell;
    }
    PreviewLayout layout;
    layout.cellPixels = cell;
    layout.margin = MarginFor(cell);
    layout.width = columns * cell + 2 * layout.margin;
    layout.height = rows * cell + 2 * layout.margin;
    return layout;
}

} // namespace levelkit
