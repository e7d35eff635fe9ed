// levelkit::PictureReader — reads a pixel-art picture drawn as text, one character per cell.
//
// Each character is a colour symbol of the Palette, '.' is a cell without a tile. Lines starting with
// '#' are comments; blank lines are skipped. A picture may carry a hand-made starting position after
// a line "---", drawn with the same symbols ('.' = no block); the tool then uses it instead of a shuffle.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace levelkit {

struct Picture {
    std::string name;
    int rows = 0;
    int columns = 0;
    std::vector<int> cells;                // rows * columns colour indices, 0 = no tile
    std::optional<std::vector<int>> start; // hand-made starting blocks, same size
};

struct PictureParse {
    std::optional<Picture> picture; // set when there were no problems
    std::vector<std::string> problems;
};

class PictureReader {
public:
    static PictureParse Parse(std::string_view text, std::string name);
};

} // namespace levelkit
