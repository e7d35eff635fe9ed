/*
 * Turns level text into a Level and back. Parse splits the text into lines, looks for the first
 * separator line and hands the ranges before and after it to ParsePart, which builds one padded
 * matrix from each. Both calls append to the same problem list, so messages come in file order
 * within the parts. The string views used on the way point into the caller's text, while the
 * finished matrices own their numbers.
 */
#include "levelkit/LevelText.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace levelkit {

namespace {

constexpr std::string_view Separator = "---";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Text that ends in a line feed yields a last empty line, and empty text yields one empty line. A
// carriage return stays on its line until Trim removes it.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Only spaces and tabs separate cells; any other white space inside a row is part of a token.
std::vector<std::string_view> SplitCells(std::string_view row) {
    std::vector<std::string_view> cells;
    size_t i = 0;
    while (i < row.size()) {
        while (i < row.size() && (row[i] == ' ' || row[i] == '\t')) {
            ++i;
        }
        const size_t start = i;
        while (i < row.size() && row[i] != ' ' && row[i] != '\t') {
            ++i;
        }
        if (i > start) {
            cells.push_back(row.substr(start, i - start));
        }
    }
    return cells;
}

// The plus sign is dropped by hand because from_chars does not accept one. The whole token must be
// used up: "007" reads as 7, but "3x" stops early and is refused.
std::optional<int> ReadColorIndex(std::string_view token) {
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size() || value < 0 || value > MaxColorIndex) {
        return std::nullopt;
    }
    return value;
}

struct Matrix {
    int rows = 0;
    int columns = 0;
    std::vector<int> cells;
};

// Lines [begin, end) of one part; line numbers in messages count from 1 like an editor does.
std::optional<Matrix> ParsePart(const std::vector<std::string_view>& lines, size_t begin, size_t end,
                                std::string_view partName, std::vector<std::string>& problems) {
    std::vector<std::vector<int>> rows;
    // Blank lines are skipped, so a row's position no longer tells its line; this keeps it for the
    // width messages.
    std::vector<size_t> rowLines;
    for (size_t i = begin; i < end; ++i) {
        const std::string_view line = Trim(lines[i]);
        if (line.empty()) {
            continue;
        }
        std::vector<int> row;
        for (std::string_view token : SplitCells(line)) {
            const std::optional<int> value = ReadColorIndex(token);
            if (!value) {
                problems.push_back("line " + std::to_string(i + 1) + ": cell \"" + std::string(token) +
                                   "\" is not a colour index from 0 to " + std::to_string(MaxColorIndex));
            }
            // A bad cell still takes its place as 0, otherwise the row would also be reported as
            // too short.
            row.push_back(value.value_or(0));
        }
        rows.push_back(std::move(row));
        rowLines.push_back(i + 1);
    }
    if (rows.empty()) {
        return std::nullopt;
    }
    Matrix matrix;
    matrix.rows = static_cast<int>(rows.size());
    for (const std::vector<int>& row : rows) {
        matrix.columns = std::max(matrix.columns, static_cast<int>(row.size()));
    }
    // Zeros first, then each row is copied over its start: rows of "1 2 3" and "4" become 1 2 3 4
    // 0 0.
    matrix.cells.assign(static_cast<size_t>(matrix.rows) * matrix.columns, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        if (static_cast<int>(rows[r].size()) != matrix.columns) {
            problems.push_back("line " + std::to_string(rowLines[r]) + ": " + std::string(partName) +
                               " row has " + std::to_string(rows[r].size()) + " cells, the widest has " +
                               std::to_string(matrix.columns) + " (the game pads it with gaps)");
        }
        std::copy(rows[r].begin(), rows[r].end(),
                  matrix.cells.begin() + static_cast<long>(r) * matrix.columns);
    }
    return matrix;
}

std::string SizeText(const Matrix& matrix) {
    return std::to_string(matrix.rows) + "x" + std::to_string(matrix.columns);
}

} // namespace

LevelParse LevelText::Parse(std::string_view text) {
    LevelParse result;
    const std::vector<std::string_view> lines = SplitLines(text);
    // The line count stands for "no separator found".
    size_t separator = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (Trim(lines[i]) == Separator) {
            // The first separator wins; a second one falls into the Shuffle range and is reported
            // there as a bad cell.
            separator = i;
            break;
        }
    }
    if (separator == lines.size()) {
        result.problems.push_back("no \"---\" line: without a Shuffle part the level starts solved");
    }

    const std::optional<Matrix> complete = ParsePart(lines, 0, separator, "Complete", result.problems);
    if (!complete) {
        result.problems.push_back("no Complete rows before the \"---\" line");
        return result;
    }
    // Checked only after the Complete part was read, so its bad cells are reported as well.
    if (separator == lines.size()) {
        return result;
    }
    const std::optional<Matrix> shuffle =
        ParsePart(lines, separator + 1, lines.size(), "Shuffle", result.problems);
    if (!shuffle) {
        result.problems.push_back("no Shuffle rows after the \"---\" line: the level starts solved");
        return result;
    }
    if (shuffle->rows != complete->rows || shuffle->columns != complete->columns) {
        result.problems.push_back("the Shuffle part is " + SizeText(*shuffle) + " but the Complete part is " +
                                  SizeText(*complete) + ": the game drops it and the level starts solved");
        return result;
    }
    // Bad cells and short rows do not prevent this, so a set level can come with problems and
    // callers must look at both.
    result.level = Level{complete->rows, complete->columns, complete->cells, shuffle->cells};
    return result;
}

// One width serves both matrices, so they line up with each other: with 12 as the widest number, 3
// is written as " 3". Both vectors must hold rows * columns cells.
std::string LevelText::Write(const Level& level) {
    int width = 1;
    for (int value : level.complete) {
        width = std::max(width, static_cast<int>(std::to_string(value).size()));
    }
    for (int value : level.shuffle) {
        width = std::max(width, static_cast<int>(std::to_string(value).size()));
    }
    std::ostringstream out;
    const auto writeMatrix = [&](const std::vector<int>& cells) {
        for (int row = 0; row < level.rows; ++row) {
            for (int column = 0; column < level.columns; ++column) {
                const std::string value = std::to_string(cells[level.Cell(row, column)]);
                if (column > 0) {
                    out << ' ';
                }
                out << std::string(static_cast<size_t>(width) - value.size(), ' ') << value;
            }
            out << '\n';
        }
    };
    writeMatrix(level.complete);
    out << Separator << '\n';
    writeMatrix(level.shuffle);
    return out.str();
}

} // namespace levelkit
