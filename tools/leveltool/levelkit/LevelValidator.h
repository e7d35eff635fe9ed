// levelkit::LevelValidator — the checks every shipped level file must pass.
//
// A level must read exactly as written (LevelText), give every colour as many blocks as tiles, not
// start solved (a level whose blocks all stand at home can never be reported won, since the win is
// only tested after a move), and be finishable by the Solver with the one tray row a level starts
// with. Level 1 must also carry its tutorial (TutorialCheck). Across the
// folder, the files must be the ones the game asks for, with no level number missing in between: a
// missing file makes the game quietly replay level 1.
#pragma once

#include "levelkit/Level.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace levelkit {

struct FileReport {
    std::string fileName;
    std::vector<std::string> problems;
};

class LevelValidator {
public:
    static std::vector<std::string> CheckLevel(const Level& level);
    static std::vector<std::string> CheckText(std::string_view text, int dataIndex); // the tutorial for 1
    static std::vector<std::string> CheckNumbering(const std::vector<int>& dataIndices);

    // One report per file (names sorted), then one named after the folder for the folder's problems.
    static std::vector<FileReport> CheckDirectory(const std::filesystem::path& directory);
    static std::vector<std::filesystem::path>
    LevelFiles(const std::filesystem::path& directory); // *.txt, sorted
};

} // namespace levelkit
