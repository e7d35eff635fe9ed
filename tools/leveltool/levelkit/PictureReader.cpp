/*
 * Turns the text of a picture into colour indices, line by line. Rows go to the picture grid until
 * a "---" line and to the start grid after it. Problems are collected along the way instead of
 * ending the read at the first one, and a Picture is built only when there are none.
 */
#include "levelkit/PictureReader.h"

#include "levelkit/Palette.h"

#include <algorithm>

namespace levelkit {

namespace {

struct Grid {
    int rows = 0;
    int columns = 0;
    std::vector<int> cells;
};

// Dropping '\r' makes files with Windows line ends read the same. Leading spaces stay and are
// reported as unknown symbols.
std::string_view TrimRight(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

// The first row of a grid sets its width. A later row of another width is reported and left out
// whole, so cells keeps exactly rows * columns entries.
void AddRow(Grid& grid, std::string_view line, int lineNumber, std::vector<std::string>& problems) {
    if (grid.rows > 0 && static_cast<int>(line.size()) != grid.columns) {
        problems.push_back("line " + std::to_string(lineNumber) + ": " + std::to_string(line.size()) +
                           " cells, the rows above have " + std::to_string(grid.columns));
        return;
    }
    grid.columns = static_cast<int>(line.size());
    ++grid.rows;
    for (char symbol : line) {
        const int index = Palette::IndexOfSymbol(symbol);
        if (index < 0) {
            problems.push_back("line " + std::to_string(lineNumber) + ": '" + std::string(1, symbol) +
                               "' is not a colour symbol");
        }
        // An unknown symbol is stored as 0 to keep the row at full width; the problem recorded
        // above already stops the grid from being returned.
        grid.cells.push_back(std::max(index, 0));
    }
}

} // namespace

PictureParse PictureReader::Parse(std::string_view text, std::string name) {
    PictureParse result;
    Grid picture;
    Grid start;
    bool inStart = false;
    int lineNumber = 0;
    size_t position = 0;
    while (position <= text.size()) {
        size_t end = text.find('\n', position);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = TrimRight(text.substr(position, end - position));
        // Without a last newline, end is text.size(), so this steps past the size and ends the
        // loop.
        position = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line == "---") {
            if (inStart) {
                result.problems.push_back("line " + std::to_string(lineNumber) + ": a second \"---\" line");
            }
            inStart = true;
            continue;
        }
        AddRow(inStart ? start : picture, line, lineNumber, result.problems);
    }

    if (picture.rows == 0) {
        result.problems.push_back("no picture rows");
    }
    // A "---" with no rows after it counts as a 0x0 start and is reported here.
    if (inStart && (start.rows != picture.rows || start.columns != picture.columns)) {
        result.problems.push_back("the starting position is " + std::to_string(start.rows) + "x" +
                                  std::to_string(start.columns) + " but the picture is " +
                                  std::to_string(picture.rows) + "x" + std::to_string(picture.columns));
    }
    if (!result.problems.empty()) {
        return result;
    }
    Picture made{std::move(name), picture.rows, picture.columns, std::move(picture.cells), std::nullopt};
    if (inStart) {
        made.start = std::move(start.cells);
    }
    result.picture = std::move(made);
    return result;
}

} // namespace levelkit
