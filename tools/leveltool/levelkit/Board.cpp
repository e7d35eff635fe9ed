/*
 * Plays the puzzle's rules on plain arrays: the colour each cell wants, the block lying on it, and
 * the tray slots, with 0 meaning none. Tap is the way in: tapping a block selects its connected
 * group, and tapping an empty tile or slot then moves as much of the selection as fits. A
 * completed move clears the selection, and one that changes the tray also tidies it. Blocks are
 * moved but not created or destroyed, so an empty tray means they are all on the board.
 */
#include "levelkit/Board.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace levelkit {

// Out-of-range tray sizes are clamped, not rejected: 0 rows gives one row and 5 gives three.
Board::Board(const Level& level, int trayRows)
    : _rows(level.rows), _columns(level.columns), _tiles(level.complete), _blocks(level.shuffle),
      _slots(static_cast<size_t>(std::clamp(trayRows, 1, 3)) * SlotsPerRow, 0) {
    _blockCount =
        static_cast<int>(std::count_if(_blocks.begin(), _blocks.end(), [](int v) { return v != 0; }));
}

// Checks the index range for both areas, so the handlers below can index their arrays directly. A
// tap outside the range, or on a cell with neither block nor tile, leaves the selection as it was.
void Board::Tap(Place place) {
    if (place.area == Area::Board) {
        if (place.index < 0 || place.index >= _rows * _columns) {
            return;
        }
        if (_blocks[place.index] != 0) {
            TapBoardBlock(place.index);
        } else if (_tiles[place.index] != 0) {
            TapEmptyTile(place.index);
        }
        return;
    }
    if (place.index < 0 || place.index >= static_cast<int>(_slots.size())) {
        return;
    }
    if (_slots[place.index] != 0) {
        TapTrayBlock(place.index);
    } else {
        TapEmptySlot();
    }
}

// A board without blocks does not count as won. Cells still lacking a block do not prevent a win;
// only an occupied tray or a block that is not collapsed does.
bool Board::IsWon() const {
    if (_blockCount == 0 || FreeSlotCount() != static_cast<int>(_slots.size())) {
        return false;
    }
    for (int cell = 0; cell < _rows * _columns; ++cell) {
        if (_blocks[cell] != 0 && !IsCollapsed(cell)) {
            return false;
        }
    }
    return true;
}

int Board::FreeSlotCount() const {
    return static_cast<int>(std::count(_slots.begin(), _slots.end(), 0));
}

// Gives -1 when the tray is full.
int Board::FirstFreeSlot() const {
    const auto free = std::find(_slots.begin(), _slots.end(), 0);
    return free == _slots.end() ? -1 : static_cast<int>(free - _slots.begin());
}

// Breadth-first over the eight neighbours, queued unchecked and tested when they come out, so the
// order of the result is the order in which the game's own search accepts cells.
template <typename Accept> std::vector<int> Board::Search(int start, Accept accept) const {
    static constexpr std::pair<int, int> Offsets[] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                                      {0, 1},   {1, -1}, {1, 0},  {1, 1}};
    std::vector<int> found;
    std::vector<bool> visited(_tiles.size(), false);
    // Rows and columns are queued instead of cell indices so that neighbours cannot wrap round an
    // edge: with 5 columns, the right neighbour of cell 4 is (0, 5), which is rejected, and not
    // cell 5. A start cell that fails the test gives an empty result.
    std::deque<std::pair<int, int>> queue{{start / _columns, start % _columns}};
    while (!queue.empty()) {
        const auto [row, column] = queue.front();
        queue.pop_front();
        if (row < 0 || row >= _rows || column < 0 || column >= _columns) {
            continue;
        }
        const int cell = row * _columns + column;
        if (visited[cell] || !accept(cell)) {
            continue;
        }
        visited[cell] = true;
        found.push_back(cell);
        for (const auto& [dr, dc] : Offsets) {
            queue.emplace_back(row + dr, column + dc);
        }
    }
    return found;
}

std::vector<int> Board::ConnectedBlocks(int cell) const {
    const int color = _blocks[cell];
    if (color == 0) {
        return {};
    }
    // Collapsed blocks are not just left out of the group; the search does not pass through them
    // either, so they can separate two blocks of their colour.
    return Search(cell, [&](int c) { return _blocks[c] == color && !IsCollapsed(c); });
}

std::vector<int> Board::ConnectedEmptyTiles(int cell) const {
    const int color = _tiles[cell];
    if (color == 0) {
        return {};
    }
    return Search(cell, [&](int c) { return _tiles[c] == color && _blocks[c] == 0; });
}

// The tray counts as one line, so a run continues across the end of a row. The tapped slot comes
// first, then those to its left going outwards, then those to its right: tapping slot 1 of 3 3 3
// gives 1, 0, 2.
std::vector<int> Board::TrayRun(int slot) const {
    const int color = _slots[slot];
    if (color == 0) {
        return {};
    }
    std::vector<int> run{slot};
    for (int i = slot - 1; i >= 0 && _slots[i] == color; --i) {
        run.push_back(i);
    }
    for (int i = slot + 1; i < static_cast<int>(_slots.size()) && _slots[i] == color; ++i) {
        run.push_back(i);
    }
    return run;
}

void Board::TapBoardBlock(int cell) {
    if (IsCollapsed(cell)) {
        return;
    }
    // Has to be read before the selection is cleared; a second tap on a selected group then only
    // deselects it.
    const bool wasSelected = IsSelected({Area::Board, cell});
    _selection.clear();
    if (!wasSelected) {
        SelectOnly(ConnectedBlocks(cell), Area::Board);
    }
}

void Board::TapTrayBlock(int slot) {
    const std::vector<int> run = TrayRun(slot);
    const bool wasSelected = IsSelected({Area::Tray, slot});
    _selection.clear();
    if (!wasSelected) {
        SelectOnly(run, Area::Tray);
    }
}

// Placement starts from the first free slot of the whole tray, not from the slot tapped.
void Board::TapEmptySlot() {
    std::vector<int> cells;
    for (const Place& place : _selection) {
        if (place.area == Area::Board) {
            cells.push_back(place.index);
        }
    }
    std::vector<int> freeSlots;
    for (int slot = 0; slot < static_cast<int>(_slots.size()); ++slot) {
        if (_slots[slot] == 0) {
            freeSlots.push_back(slot);
        }
    }
    // With 5 blocks selected and 3 slots free, the first 3 in selection order move and the others
    // stay put, deselected. A selection made in the tray yields no cells, so the tap changes
    // nothing and the selection stays.
    const size_t count = std::min(cells.size(), freeSlots.size());
    if (count == 0) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        _slots[freeSlots[i]] = _blocks[cells[i]];
        _blocks[cells[i]] = 0;
    }
    _selection.clear();
    SortTray();
}

void Board::TapEmptyTile(int cell) {
    if (_selection.empty()) {
        return;
    }
    const int color = _tiles[cell];
    // Found before anything moves, so cells vacated by this move are not among the targets. The
    // tapped cell comes first and the rest follow in search order, which decides the tiles filled
    // when there are fewer blocks than tiles.
    const std::vector<int> tiles = ConnectedEmptyTiles(cell);
    std::vector<Place> movers;
    for (const Place& place : _selection) {
        if (ColorAt(place) == color) {
            movers.push_back(place);
        }
    }
    const size_t count = std::min(tiles.size(), movers.size());
    if (count == 0) {
        return; // the game logs placeCount=0 and keeps the selection
    }
    bool trayChanged = false;
    for (size_t i = 0; i < count; ++i) {
        if (movers[i].area == Area::Tray) {
            _slots[movers[i].index] = 0;
            trayChanged = true;
        } else {
            _blocks[movers[i].index] = 0;
        }
        _blocks[tiles[i]] = color;
    }
    _selection.clear();
    if (trayChanged) {
        SortTray();
    }
}

// Keeps the order of the indices, because moves take blocks from the front when not all of them
// fit.
void Board::SelectOnly(const std::vector<int>& indices, Area area) {
    _selection.clear();
    for (int index : indices) {
        _selection.push_back({area, index});
    }
}

bool Board::IsSelected(Place place) const {
    return std::find(_selection.begin(), _selection.end(), place) != _selection.end();
}

int Board::ColorAt(Place place) const {
    return place.area == Area::Tray ? _slots[place.index] : _blocks[place.index];
}

// The tray re-sorts only when its blocks are not packed to the left or a colour is split into
// several runs; runs out of colour order are left alone.
bool Board::NeedSortTray() const {
    std::vector<int> endedColors;
    int runColor = 0;
    int firstOccupied = -1;
    int lastOccupied = -1;
    int occupied = 0;
    for (int slot = 0; slot < static_cast<int>(_slots.size()); ++slot) {
        const int color = _slots[slot];
        if (color == 0) {
            if (runColor != 0) {
                endedColors.push_back(runColor);
            }
            runColor = 0;
            continue;
        }
        if (runColor != color) {
            if (runColor != 0) {
                endedColors.push_back(runColor);
            }
            if (std::find(endedColors.begin(), endedColors.end(), color) != endedColors.end()) {
                return true;
            }
            runColor = color;
        }
        if (firstOccupied < 0) {
            firstOccupied = slot;
        }
        lastOccupied = slot;
        ++occupied;
    }
    if (occupied == 0) {
        return false;
    }
    return firstOccupied != 0 || lastOccupied - firstOccupied + 1 != occupied;
}

void Board::SortTray() {
    if (!NeedSortTray()) {
        return;
    }
    std::vector<int> held;
    for (int color : _slots) {
        if (color != 0) {
            held.push_back(color);
        }
    }
    // Once triggered, this orders by colour number as well as closing gaps: 2 2 0 1 becomes 1 2 2
    // 0. Slots may therefore change place, which is why both moves clear the selection before
    // sorting.
    std::stable_sort(held.begin(), held.end());
    std::fill(_slots.begin(), _slots.end(), 0);
    std::copy(held.begin(), held.end(), _slots.begin());
}

} // namespace levelkit
