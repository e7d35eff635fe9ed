// levelkit::PreviewLayout — the size of a level's preview picture and where its cells go.
//
// The win view shows a preview at its own pixels up to 512 on the longer side and shrinks larger
// ones, so the pictures are made to fit 512 exactly: square cells as large as fit, a margin of a
// quarter cell around them (at least one pixel), cells never smaller than MinCellPixels. A board too
// large even for that gives a larger picture, which the win view then shrinks.
#pragma once

namespace levelkit {

struct PreviewLayout {
    static constexpr int DefaultMaxSide = 512; // the win view's previewMaxPixels
    static constexpr int MinCellPixels = 2;

    int cellPixels = 0;
    int margin = 0; // around the cells, each side
    int width = 0;  // columns * cellPixels + 2 * margin
    int height = 0; // rows * cellPixels + 2 * margin

    // Empty (all 0) for a board without rows or columns.
    static PreviewLayout ForBoard(int rows, int columns, int maxSide = DefaultMaxSide);

    int CellLeft(int column) const { return margin + column * cellPixels; }
    int CellTop(int row) const { return margin + row * cellPixels; } // rows from the top
};

} // namespace levelkit
