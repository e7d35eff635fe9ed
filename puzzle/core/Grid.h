// Tessary::Grid — a rows x columns array stored row by row (row 0 is the top row).
//
// Used for the level matrices and for the board's tile and block grids. Reads outside the grid are
// the caller's business: check InBounds first (the board does, since taps and neighbours can fall off).
#pragma once

#include <cstddef>
#include <vector>

namespace Tessary {

template <class T> class Grid {
public:
    Grid() = default;
    Grid(int rows, int columns, const T& fill = T{})
        : _rows(rows > 0 ? rows : 0), _columns(columns > 0 ? columns : 0),
          _cells(static_cast<std::size_t>(_rows) * static_cast<std::size_t>(_columns), fill) {}

    // ---- size --------------------------------------------------------------------------------------
    int Rows() const { return _rows; }
    int Columns() const { return _columns; }
    bool Empty() const { return _cells.empty(); }
    bool InBounds(int row, int column) const {
        return row >= 0 && row < _rows && column >= 0 && column < _columns;
    }

    // ---- cells (unchecked) -------------------------------------------------------------------------
    T& At(int row, int column) { return _cells[Index(row, column)]; }
    const T& At(int row, int column) const { return _cells[Index(row, column)]; }
    std::size_t Index(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(_columns) +
               static_cast<std::size_t>(column);
    }
    std::vector<T>& Cells() { return _cells; }
    const std::vector<T>& Cells() const { return _cells; }

    friend bool operator==(const Grid&, const Grid&) = default;

private:
    int _rows = 0;
    int _columns = 0;
    std::vector<T> _cells;
};

} // namespace Tessary
