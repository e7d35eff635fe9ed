// leveltool — makes the puzzle's level files from pixel-art pictures and checks shipped levels.
//
//   leveltool generate [--plan FILE] [--pictures DIR] [--out DIR]
//   leveltool validate [DIR]
//   leveltool show FILE
//   leveltool solve FILE
//   leveltool previews OUTDIR [--levels DIR]
//
// The defaults point into the source tree, so a developer runs it from anywhere after a build.

#include "levelkit/LevelNumbering.h"
#include "levelkit/LevelText.h"
#include "levelkit/LevelValidator.h"
#include "levelkit/Palette.h"
#include "levelkit/PictureReader.h"
#include "levelkit/Shuffler.h"
#include "levelkit/Solver.h"

#include "PreviewPainter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace levelkit;

namespace {

constexpr int ShuffleCandidates = 8;

// The effort a level should ask for, in solver taps: a straight line, so difficulty grows evenly.
// Small boards cannot reach it and simply take their hardest candidate.
int TargetTaps(int levelNumber) {
    return 6 + 5 * (levelNumber - 1);
}

struct PlanLine {
    int level = 0;
    std::string picture;
    uint64_t seed = 1;
    int lineNumber = 0;
};

std::optional<std::string> ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool WriteText(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

// "level picture [seed]" per line; '#' starts a comment.
std::optional<std::vector<PlanLine>> ReadPlan(const fs::path& path) {
    const std::optional<std::string> text = ReadText(path);
    if (!text) {
        std::cerr << "cannot read the plan " << path << "\n";
        return std::nullopt;
    }
    std::vector<PlanLine> plan;
    std::istringstream lines(*text);
    std::string line;
    int lineNumber = 0;
    bool ok = true;
    while (std::getline(lines, line)) {
        ++lineNumber;
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        PlanLine entry;
        entry.lineNumber = lineNumber;
        if (!(fields >> entry.level)) {
            continue;
        }
        if (!(fields >> entry.picture) || entry.level < 1) {
            std::cerr << path.string() << ":" << lineNumber << ": expected \"level picture [seed]\"\n";
            ok = false;
            continue;
        }
        fields >> entry.seed;
        plan.push_back(entry);
    }
    if (!ok) {
        return std::nullopt;
    }
    return plan;
}

int CountColors(const Level& level) {
    std::set<int> colors(level.complete.begin(), level.complete.end());
    colors.erase(0);
    return static_cast<int>(colors.size());
}

int CountIf(const Level& level, bool misplacedOnly) {
    int count = 0;
    for (int cell = 0; cell < level.CellCount(); ++cell) {
        const bool tile = level.complete[cell] != 0;
        count +=
            misplacedOnly ? (level.shuffle[cell] != 0 && level.shuffle[cell] != level.complete[cell]) : tile;
    }
    return count;
}

// A level from the picture: its own starting position if it has one, else, among a few shuffles that
// pass every check, the one whose solver effort lies closest to the target for its level number.
// (The checks cannot fail for a shuffle that keeps colour counts, but a picture of one colour has
// nothing to shuffle.)
std::optional<Level> MakeLevel(const Picture& picture, const PlanLine& entry,
                               std::vector<std::string>& problems) {
    Level level{picture.rows, picture.columns, picture.cells, {}};
    if (picture.start) {
        level.shuffle = *picture.start;
        problems = LevelValidator::CheckText(LevelText::Write(level),
                                             LevelNumbering::DataIndexForLevel(entry.level));
        return problems.empty() ? std::optional<Level>(level) : std::nullopt;
    }
    std::optional<Level> best;
    int bestDistance = 0;
    for (int candidate = 0; candidate < ShuffleCandidates; ++candidate) {
        const ShuffleSettings settings = Shuffler::SettingsForLevel(
            entry.level, CountIf(level, false), entry.seed + static_cast<uint64_t>(candidate));
        level.shuffle = Shuffler::Shuffle(level.complete, level.rows, level.columns, settings);
        std::vector<std::string> found = LevelValidator::CheckText(
            LevelText::Write(level), LevelNumbering::DataIndexForLevel(entry.level));
        if (!found.empty()) {
            problems = std::move(found);
            continue;
        }
        const int taps = static_cast<int>(Solver::Solve(level).taps.size());
        const int distance = std::abs(taps - TargetTaps(entry.level));
        if (!best || distance < bestDistance) {
            best = level;
            bestDistance = distance;
        }
    }
    if (best) {
        problems.clear();
    }
    return best;
}

struct Options {
    fs::path plan = LEVELTOOL_PLAN;
    fs::path pictures = LEVELTOOL_PICTURES_DIR;
    fs::path out = LEVELTOOL_LEVELS_DIR;
};

int Generate(const Options& options) {
    const std::optional<std::vector<PlanLine>> plan = ReadPlan(options.plan);
    if (!plan) {
        return 1;
    }
    std::vector<int> dataIndices;
    for (const PlanLine& entry : *plan) {
        dataIndices.push_back(LevelNumbering::DataIndexForLevel(entry.level));
    }
    bool ok = true;
    for (const std::string& problem : LevelValidator::CheckNumbering(dataIndices)) {
        std::cerr << options.plan.string() << ": " << problem << "\n";
        ok = false;
    }
    if (std::set<int>(dataIndices.begin(), dataIndices.end()).size() != dataIndices.size()) {
        std::cerr << options.plan.string() << ": a level number is planned twice\n";
        ok = false;
    }
    if (!ok) {
        return 1;
    }
    fs::create_directories(options.out);

    std::printf("%5s  %-22s  %-12s  %5s  %6s  %5s  %5s  %5s  %7s\n", "level", "file", "picture", "size",
                "colours", "tiles", "moved", "taps", "parked");
    for (const PlanLine& entry : *plan) {
        const fs::path picturePath = options.pictures / (entry.picture + ".txt");
        const std::optional<std::string> text = ReadText(picturePath);
        if (!text) {
            std::cerr << options.plan.string() << ":" << entry.lineNumber << ": no picture " << picturePath
                      << "\n";
            ok = false;
            continue;
        }
        PictureParse parse = PictureReader::Parse(*text, entry.picture);
        if (!parse.picture) {
            for (const std::string& problem : parse.problems) {
                std::cerr << picturePath.string() << ": " << problem << "\n";
            }
            ok = false;
            continue;
        }
        std::vector<std::string> problems;
        const std::optional<Level> level = MakeLevel(*parse.picture, entry, problems);
        if (!level) {
            for (const std::string& problem : problems) {
                std::cerr << "level " << entry.level << " (" << entry.picture << "): " << problem << "\n";
            }
            ok = false;
            continue;
        }
        const std::string fileName = LevelNumbering::FileName(LevelNumbering::DataIndexForLevel(entry.level));
        if (!WriteText(options.out / fileName, LevelText::Write(*level))) {
            std::cerr << "cannot write " << (options.out / fileName) << "\n";
            ok = false;
            continue;
        }
        const Solution solution = Solver::Solve(*level);
        const std::string size = std::to_string(level->rows) + "x" + std::to_string(level->columns);
        std::printf("%5d  %-22s  %-12s  %5s  %6d  %5d  %5d  %5zu  %7d\n", entry.level, fileName.c_str(),
                    entry.picture.c_str(), size.c_str(), CountColors(*level), CountIf(*level, false),
                    CountIf(*level, true), solution.taps.size(), solution.parkings);
    }

    std::set<std::string> planned;
    for (int index : dataIndices) {
        planned.insert(LevelNumbering::FileName(index));
    }
    for (const fs::path& path : LevelValidator::LevelFiles(options.out)) {
        if (!planned.contains(path.filename().string())) {
            std::cerr << "note: " << path.string() << " is not in the plan; delete it if it is stale\n";
        }
    }
    return ok ? 0 : 1;
}

int Validate(const fs::path& directory) {
    int bad = 0;
    int files = 0;
    for (const FileReport& report : LevelValidator::CheckDirectory(directory)) {
        files += report.fileName != directory.filename().string() ? 1 : 0;
        for (const std::string& problem : report.problems) {
            std::cerr << report.fileName << ": " << problem << "\n";
        }
        bad += report.problems.empty() ? 0 : 1;
    }
    std::cout << files << " level files checked in " << directory.string() << ", "
              << (bad == 0 ? std::string("all good") : std::to_string(bad) + " with problems") << "\n";
    return bad == 0 ? 0 : 1;
}

std::optional<Level> LoadLevel(const fs::path& path) {
    const std::optional<std::string> text = ReadText(path);
    if (!text) {
        std::cerr << "cannot read " << path << "\n";
        return std::nullopt;
    }
    LevelParse parse = LevelText::Parse(*text);
    for (const std::string& problem : parse.problems) {
        std::cerr << path.string() << ": " << problem << "\n";
    }
    return parse.level;
}

int Show(const fs::path& path) {
    const std::optional<Level> level = LoadLevel(path);
    if (!level) {
        return 1;
    }
    for (int row = 0; row < level->rows; ++row) {
        std::string tiles;
        std::string blocks;
        for (int column = 0; column < level->columns; ++column) {
            tiles += Palette::SymbolOfIndex(level->complete[level->Cell(row, column)]);
            blocks += Palette::SymbolOfIndex(level->shuffle[level->Cell(row, column)]);
        }
        std::cout << tiles << "   " << blocks << "\n";
    }
    return 0;
}

int Solve(const fs::path& path) {
    const std::optional<Level> level = LoadLevel(path);
    if (!level) {
        return 1;
    }
    const Solution solution = Solver::Solve(*level);
    for (size_t i = 0; i < solution.taps.size(); ++i) {
        const Place& tap = solution.taps[i];
        if (tap.area == Area::Tray) {
            std::cout << "tap slot " << tap.index << "\n";
        } else {
            std::cout << "tap " << tap.index / level->columns << "," << tap.index % level->columns << "\n";
        }
    }
    if (!solution.finished) {
        std::cerr << "not finished: " << solution.failure << "\n";
        return 1;
    }
    std::cout << solution.taps.size() << " taps: " << solution.placements << " moves onto tiles, "
              << solution.parkings << " into the tray\n";
    return 0;
}

// One PNG per level number ("PreviewLevel7.png" for level 7) from the solved picture of the file that
// level reads. Files no level reads are skipped.
int Previews(const fs::path& outDirectory, const fs::path& levelsDirectory) {
    std::error_code ec;
    fs::create_directories(outDirectory, ec);
    if (ec) {
        std::cerr << "cannot create " << outDirectory << ": " << ec.message() << "\n";
        return 1;
    }
    int written = 0;
    bool ok = true;
    for (const fs::path& path : LevelValidator::LevelFiles(levelsDirectory)) {
        const std::optional<int> dataIndex = LevelNumbering::DataIndexOfFileName(path.filename().string());
        const std::optional<int> levelNumber =
            dataIndex ? LevelNumbering::LevelForDataIndex(*dataIndex) : std::nullopt;
        if (!levelNumber) {
            continue;
        }
        const std::optional<Level> level = LoadLevel(path);
        if (!level) {
            ok = false;
            continue;
        }
        const fs::path file = outDirectory / ("PreviewLevel" + std::to_string(*levelNumber) + ".png");
        std::string error;
        if (!PreviewPainter::WritePng(*level, file, error)) {
            std::cerr << "cannot write " << file.string() << ": " << error << "\n";
            ok = false;
            continue;
        }
        ++written;
    }
    std::cout << written << " previews written to " << outDirectory.string() << "\n";
    return ok ? 0 : 1;
}

int Usage() {
    std::cerr << "usage: leveltool generate [--plan FILE] [--pictures DIR] [--out DIR]\n"
                 "       leveltool validate [DIR]\n"
                 "       leveltool show FILE\n"
                 "       leveltool solve FILE\n"
                 "       leveltool previews OUTDIR [--levels DIR]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return Usage();
    }
    const std::string& command = args[0];
    if (command == "generate") {
        Options options;
        for (size_t i = 1; i < args.size(); i += 2) {
            if (i + 1 >= args.size()) {
                return Usage();
            }
            if (args[i] == "--plan") {
                options.plan = args[i + 1];
            } else if (args[i] == "--pictures") {
                options.pictures = args[i + 1];
            } else if (args[i] == "--out") {
                options.out = args[i + 1];
            } else {
                return Usage();
            }
        }
        return Generate(options);
    }
    if (command == "validate" && args.size() <= 2) {
        return Validate(args.size() == 2 ? fs::path(args[1]) : fs::path(LEVELTOOL_LEVELS_DIR));
    }
    if (command == "show" && args.size() == 2) {
        return Show(args[1]);
    }
    if (command == "solve" && args.size() == 2) {
        return Solve(args[1]);
    }
    if (command == "previews" && args.size() == 2) {
        return Previews(args[1], LEVELTOOL_LEVELS_DIR);
    }
    if (command == "previews" && args.size() == 4 && args[2] == "--levels") {
        return Previews(args[1], args[3]);
    }
    return Usage();
}
