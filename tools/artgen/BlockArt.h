// Board pictures: the 21 blocks (normal and collapsed), the tiles that show where each colour
// belongs, the empty tile, the tray slot, the collapse flash and the board and tray backgrounds.
// Board pictures are 128 pixels to a cell, so they carry pixelsPerUnit 128 and fill one cell.
#pragma once

#include "BlockPalette.h"

namespace artgen {

class Canvas;
class OutputSet;

class BlockArt {
public:
    static constexpr int CellPixels = 128;

    static void Generate(OutputSet& out);

    // ---- drawing into another picture (the splash screen uses them) --------------------------------
    // Draws a block of `size` pixels with its top-left corner at the context's current origin.
    static void DrawBlock(Canvas& canvas, const BlockKind& kind, double size);
    static void DrawCollapsed(Canvas& canvas, const BlockKind& kind, double size);
    static void DrawTile(Canvas& canvas, const BlockKind& kind, double size);
};

} // namespace artgen
