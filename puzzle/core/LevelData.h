// Tessary::LevelData — one puzzle level: the solved picture (Complete) and the starting blocks (Shuffle).
//
// A level file is text: one matrix row per non-blank line, cells separated by spaces or tabs, the two
// matrices separated by a line "---". Every cell is a block index 0..21 (0 = no tile / no block).
#pragma once

#include "puzzle/core/Grid.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tessary {

using LevelMatrix = Grid<int>;

class LevelData {
public:
    static constexpr int MaxBlockIndex = 21;
    static constexpr const char* PathFormat = "Levels/Level{0}_Complete";
    // Larger matrices are refused: the board makes two scene objects per cell, and rows x widest row
    // of a hostile file could otherwise ask for more memory than any device has.
    static constexpr long long MaxCells = 1 << 20;

    // A missing Shuffle matrix means the level starts solved (the Complete matrix is used in its place).
    LevelData(int rows, int columns, LevelMatrix complete, std::optional<LevelMatrix> shuffle);

    // ---- loading -----------------------------------------------------------------------------------
    // "Levels/Level{levelIndex}_Complete"; none (with a warning) when missing, empty or without data.
    static std::optional<LevelData> LoadFromResources(int levelIndex);
    // The same rules on a text already in memory; `path` only names it in the warnings.
    static std::optional<LevelData> Parse(std::string_view text, std::string_view path = "");
    // Lines [start, end) as one matrix; none when they hold no non-blank line (or are too large).
    static std::optional<LevelMatrix> ParseMatrix(const std::vector<std::string_view>& lines, int start,
                                                  int end);
    // Cuts at line feeds only, keeping empty lines (a trailing carriage return is trimmed later).
    static std::vector<std::string_view> SplitLines(std::string_view text);
    // One cell: a decimal integer with an optional sign, forced into 0..21; anything else reads as 0.
    static int ParseCell(std::string_view token);

    // ---- cells ---------------------------------------------------------------------------------------
    int GetCompleteBlockIndex(int row, int col) const;
    int GetShuffleBlockIndex(int row, int col) const;
    // 0 for no matrix or a cell outside it; otherwise the stored value forced into 0..21.
    static int GetBlockIndexFromMatrix(const LevelMatrix* matrix, int row, int col);

    // ---- data ----------------------------------------------------------------------------------------
    int Rows() const { return _rows; }
    void SetRows(int rows) { _rows = rows; }
    int Columns() const { return _columns; }
    void SetColumns(int columns) { _columns = columns; }
    const LevelMatrix& CompleteMatrix() const { return _completeMatrix; }
    void SetCompleteMatrix(LevelMatrix m) { _completeMatrix = std::move(m); }
    const LevelMatrix& ShuffleMatrix() const { return _shuffleMatrix; }
    void SetShuffleMatrix(LevelMatrix m) { _shuffleMatrix = std::move(m); }

private:
    int _rows = 0;
    int _columns = 0;
    LevelMatrix _completeMatrix;
    LevelMatrix _shuffleMatrix;
};

} // namespace Tessary
