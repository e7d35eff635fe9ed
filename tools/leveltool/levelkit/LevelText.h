// levelkit::LevelText — reads and writes the text of a level file.
//
// The layout is the game's: Complete rows, a line "---", Shuffle rows; cells are decimal integers
// separated by runs of spaces and tabs; lines are trimmed and blank lines skipped. The game's reader
// is forgiving (a bad cell reads as 0 or 21, a short row is padded, a Shuffle part of another size is
// dropped so the level starts solved). This reader is strict instead: it reports every spot where
// the game would quietly read something other than what the file seems to say.
#pragma once

#include "levelkit/Level.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace levelkit {

struct LevelParse {
    std::optional<Level> level;        // set when both matrices were found and have the same size
    std::vector<std::string> problems; // empty for a file the game reads exactly as written
};

class LevelText {
public:
    static LevelParse Parse(std::string_view text);
    static std::string Write(const Level& level); // columns aligned; ends with a line feed
};

} // namespace levelkit
