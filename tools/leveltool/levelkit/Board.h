// levelkit::Board — the puzzle's tap rules, without pictures or timing.
//
// A tap lands on a board cell or a tray slot and is resolved the way the game resolves it: a block
// there takes the tap first, otherwise the empty tile or the empty slot does. Groups and runs are
// found in the game's order, because that order decides which blocks move when not all of them fit.
// Motion is instant: the tray is re-sorted and the selection cleared before the next tap, as they
// are once the game's flights have landed.
#pragma once

#include "levelkit/Level.h"
#include "levelkit/Place.h"

#include <vector>

namespace levelkit {

class Board {
public:
    static constexpr int SlotsPerRow = 12;

    explicit Board(const Level& level, int trayRows = 1); // a new level starts with one tray row

    // ---- taps ---------------------------------------------------------------------------------
    void Tap(Place place); // out-of-range places do nothing, like a tap beside the board

    // ---- state --------------------------------------------------------------------------------
    bool IsWon() const; // every block back on the board on a tile of its colour
    int Rows() const { return _rows; }
    int Columns() const { return _columns; }
    int TileColor(int cell) const { return _tiles[cell]; }   // 0 for a gap
    int BlockColor(int cell) const { return _blocks[cell]; } // 0 when no block stands there
    bool IsCollapsed(int cell) const { return _blocks[cell] != 0 && _blocks[cell] == _tiles[cell]; }
    bool IsEmptyTile(int cell) const { return _tiles[cell] != 0 && _blocks[cell] == 0; }
    const std::vector<int>& Slots() const { return _slots; } // colour per slot, 0 = empty
    int FreeSlotCount() const;
    int FirstFreeSlot() const; // -1 when the tray is full
    const std::vector<Place>& Selection() const { return _selection; }

    // ---- the game's searches ------------------------------------------------------------------
    std::vector<int> ConnectedBlocks(int cell) const;     // not collapsed, same colour, diagonals too
    std::vector<int> ConnectedEmptyTiles(int cell) const; // empty tiles of the colour of that tile
    std::vector<int> TrayRun(int slot) const;             // the slot, then leftwards, then rightwards

private:
    void TapBoardBlock(int cell);
    void TapTrayBlock(int slot);
    void TapEmptySlot();
    void TapEmptyTile(int cell);
    void SelectOnly(const std::vector<int>& indices, Area area);
    bool IsSelected(Place place) const;
    int ColorAt(Place place) const;
    bool NeedSortTray() const;
    void SortTray();
    template <typename Accept> std::vector<int> Search(int start, Accept accept) const;

    int _rows = 0;
    int _columns = 0;
    std::vector<int> _tiles;
    std::vector<int> _blocks;
    std::vector<int> _slots;
    std::vector<Place> _selection;
    int _blockCount = 0;
};

} // namespace levelkit
