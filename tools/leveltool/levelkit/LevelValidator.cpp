/*
 * Checks levels in stages, from single files up to a whole folder, and returns the findings as
 * text, where an empty list means passed. CheckDirectory lists the files, takes the index from
 * each name, reads the text and passes both to CheckText, which parses it and calls CheckLevel.
 * The indices gathered on the way then go to CheckNumbering. The costly or narrow checks, the
 * solver and the tutorial, run only when the earlier ones found nothing.
 */
#include "levelkit/LevelValidator.h"

#include "levelkit/LevelNumbering.h"
#include "levelkit/LevelText.h"
#include "levelkit/Palette.h"
#include "levelkit/Solver.h"
#include "levelkit/TutorialCheck.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace levelkit {

namespace {

std::string ColorText(int index) {
    const std::string_view name = Palette::NameOfIndex(index);
    return std::to_string(index) + (name.empty() ? std::string() : " (" + std::string(name) + ")");
}

// Binary mode hands line endings to the parser unchanged.
bool ReadFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return true;
}

} // namespace

// Both matrices must hold CellCount() cells, as they are indexed without a check.
std::vector<std::string> LevelValidator::CheckLevel(const Level& level) {
    std::vector<std::string> problems;
    std::map<int, int> tiles;
    std::map<int, int> blocks;
    for (int cell = 0; cell < level.CellCount(); ++cell) {
        if (level.complete[cell] != 0) {
            ++tiles[level.complete[cell]];
        }
        if (level.shuffle[cell] != 0) {
            ++blocks[level.shuffle[cell]];
        }
    }
    if (tiles.empty()) {
        problems.push_back("the level has no tiles");
        // With no tiles the later checks would only add messages that follow from this one.
        return problems;
    }
    // Walking over all colours, not over one of the maps, also finds a colour that has blocks but
    // no tiles, or the reverse.
    for (int color = 1; color <= MaxColorIndex; ++color) {
        const int tileCount = tiles.contains(color) ? tiles[color] : 0;
        const int blockCount = blocks.contains(color) ? blocks[color] : 0;
        if (tileCount != blockCount) {
            problems.push_back("colour " + ColorText(color) + " has " + std::to_string(tileCount) +
                               " tiles but " + std::to_string(blockCount) + " blocks");
        }
    }
    if (level.StartsSolved()) {
        problems.push_back("the level starts solved: no block can be moved, so the win is never reported");
    }
    if (!problems.empty()) {
        return problems; // the solver would only restate them
    }
    const Solution solution = Solver::Solve(level);
    if (!solution.finished) {
        problems.push_back("the solver could not finish it: " + solution.failure);
    }
    return problems;
}

std::vector<std::string> LevelValidator::CheckText(std::string_view text, int dataIndex) {
    LevelParse parse = LevelText::Parse(text);
    std::vector<std::string> problems = std::move(parse.problems);
    // Without a level there is nothing further to test; with one, CheckLevel runs even if the text
    // had problems.
    if (!parse.level) {
        return problems;
    }
    for (std::string& problem : CheckLevel(*parse.level)) {
        problems.push_back(std::move(problem));
    }
    if (dataIndex == 1 && problems.empty()) {
        // Replacing the list loses nothing here, since it is empty.
        problems = TutorialCheck::Check(*parse.level);
    }
    return problems;
}

std::vector<std::string> LevelValidator::CheckNumbering(const std::vector<int>& dataIndices) {
    std::vector<std::string> problems;
    std::vector<int> levels;
    for (int index : dataIndices) {
        const std::optional<int> level = LevelNumbering::LevelForDataIndex(index);
        if (!level) {
            problems.push_back(LevelNumbering::FileName(index) + " is read by no level");
            continue;
        }
        levels.push_back(*level);
    }
    // Sorting puts gaps between neighbours: levels 1, 2 and 5 report 3 (file 101) and 4 (file
    // 102). A repeated level leaves the inner loop below without a step.
    std::sort(levels.begin(), levels.end());
    if (levels.empty() || levels.front() != 1) {
        problems.push_back(LevelNumbering::FileName(1) + " is missing: every missing level falls back to it");
    }
    for (size_t i = 1; i < levels.size(); ++i) {
        for (int missing = levels[i - 1] + 1; missing < levels[i]; ++missing) {
            problems.push_back("level " + std::to_string(missing) + " (" +
                               LevelNumbering::FileName(LevelNumbering::DataIndexForLevel(missing)) +
                               ") is missing: the game would replay level 1 there");
        }
    }
    return problems;
}

std::vector<std::filesystem::path> LevelValidator::LevelFiles(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> files;
    // Entries that cannot be looked at (a link into itself, no rights) are passed over.
    std::error_code error;
    // A folder that cannot be opened gives an empty list instead of an exception, and an error
    // while moving on ends the list early.
    std::filesystem::directory_iterator it(directory,
                                           std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code entryError;
        if (it->is_regular_file(entryError) && it->path().extension() == ".txt")
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<FileReport> LevelValidator::CheckDirectory(const std::filesystem::path& directory) {
    std::vector<FileReport> reports;
    std::vector<int> dataIndices;
    for (const std::filesystem::path& path : LevelFiles(directory)) {
        FileReport report{path.filename().string(), {}};
        const std::optional<int> dataIndex = LevelNumbering::DataIndexOfFileName(report.fileName);
        std::string text;
        if (!dataIndex) {
            report.problems.push_back("not a level file name the game asks for (Level{N}_Complete.txt)");
        } else if (!ReadFile(path, text)) {
            report.problems.push_back("cannot be read");
        } else {
            // Recorded before the content is checked, so a faulty level is not also called
            // missing. A file that cannot be read is left out and can therefore appear as a gap
            // too.
            dataIndices.push_back(*dataIndex);
            report.problems = CheckText(text, *dataIndex);
        }
        reports.push_back(std::move(report));
    }
    // Added even when the folder has no problems, so the last report is always the folder's.
    reports.push_back({directory.filename().string(), CheckNumbering(dataIndices)});
    return reports;
}

} // namespace levelkit
