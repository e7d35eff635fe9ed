// leveltool — makes the puzzle's level files from pixel-art pictures and checks shipped levels.
//
//   leveltool generate [--plan FILE] [--pictures DIR] [--out DIR] [--table FILE]
//   leveltool validate [DIR]
//   leveltool sheet FILE [--levels DIR]
//   leveltool show FILE
//   leveltool solve FILE
//   leveltool previews OUTDIR [--levels DIR]
//
// The defaults point into the source tree, so a developer runs it from anywhere after a build.

#include "levelkit/LevelNumbering.h"
#include "levelkit/LevelText.h"
#include "levelkit/LevelValidator.h"
#include "levelkit/Motifs.h"
#include "levelkit/Palette.h"
#include "levelkit/PictureReader.h"
#include "levelkit/Shuffler.h"
#include "levelkit/Solver.h"

#include "PreviewPainter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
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

// Every tenth level from 20 on is a rest level: a smaller step back before the curve climbs on.
bool IsRestLevel(int levelNumber) {
    return levelNumber >= 20 && levelNumber % 10 == 0;
}

// The effort a level should ask for, in solver taps: it rises quickly over the first levels, then
// ever more gently, and dips at the rest levels. Boards too small for it take their hardest start.
int TargetTaps(int levelNumber) {
    const double rise = 1.0 - std::exp(-(levelNumber - 1) / 110.0);
    const double taps = 6.0 + 150.0 * rise + 0.12 * (levelNumber - 1);
    return static_cast<int>(std::lround(taps * (IsRestLevel(levelNumber) ? 0.7 : 1.0)));
}

// The candidates tried per level: a few seeds at a few shares of the board moved, so a large board
// can still land on the curve by moving less of itself.
constexpr uint64_t SeedsPerShare = 3;
constexpr double ShareFactors[] = {1.5, 1.25, 1.0, 0.8, 0.64, 0.5, 0.38};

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
    uint64_t candidate = 0;
    for (double factor : ShareFactors) {
        for (uint64_t seed = 0; seed < SeedsPerShare; ++seed, ++candidate) {
            ShuffleSettings settings =
                Shuffler::SettingsForLevel(entry.level, CountIf(level, false), entry.seed + candidate);
            settings.misplacedShare = std::min(0.95, settings.misplacedShare * factor);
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
    }
    if (best) {
        problems.clear();
    }
    return best;
}

// The picture a plan line names: a drawn motif ("family/variant/size") or pictures/NAME.txt.
std::optional<Picture> LoadPicture(const fs::path& pictures, const PlanLine& entry, std::string& problem) {
    if (Motifs::IsMotifName(entry.picture)) {
        return Motifs::Make(entry.picture, problem);
    }
    const fs::path picturePath = pictures / (entry.picture + ".txt");
    const std::optional<std::string> text = ReadText(picturePath);
    if (!text) {
        problem = "no picture " + picturePath.string();
        return std::nullopt;
    }
    PictureParse parse = PictureReader::Parse(*text, entry.picture);
    for (const std::string& found : parse.problems) {
        problem += (problem.empty() ? "" : "; ") + picturePath.string() + ": " + found;
    }
    return parse.picture;
}

// One line of the level table.
struct LevelRow {
    int level = 0;
    std::string file;
    std::string picture;
    int rows = 0;
    int columns = 0;
    int colours = 0;
    int blocks = 0;
    int moved = 0;
    int taps = 0;
    int parked = 0;
    int peakSlots = 0;
};

int TrayRowsNeeded(const LevelRow& row) {
    return std::max(1, (row.peakSlots + 11) / 12);
}

// The table in Markdown, with a histogram of board sizes under it.
std::string LevelTable(const std::vector<LevelRow>& rows) {
    std::ostringstream out;
    out << "# Shipped levels\n\n"
           "Written by `leveltool generate` from `levels.txt`; do not edit by hand. Per level: the board "
           "size\n"
           "(rows x columns), the colours used, the blocks, the blocks that start off their tiles, the taps "
           "the\n"
           "solver needs, how often it parks a group in the tray, the most tray slots it uses at once and "
           "the\n"
           "tray rows that takes (a level starts with one row of 12). Rest levels (every tenth from 20 on)\n"
           "step back before the curve climbs on. Boards of 18 rows or columns and more can be zoomed.\n\n";
    out << "| Level | File | Picture | Size | Colours | Blocks | Moved | Taps | Parked | Peak slots | Tray "
           "rows |\n"
           "|---:|---|---|---|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const LevelRow& row : rows) {
        out << "| " << row.level << (IsRestLevel(row.level) ? " (rest)" : "") << " | `" << row.file << "` | "
            << row.picture << " | " << row.rows << "x" << row.columns << " | " << row.colours << " | "
            << row.blocks << " | " << row.moved << " | " << row.taps << " | " << row.parked << " | "
            << row.peakSlots << " | " << TrayRowsNeeded(row) << " |\n";
    }
    std::map<int, int> bySide;
    int large = 0;
    for (const LevelRow& row : rows) {
        const int side = std::max(row.rows, row.columns);
        ++bySide[side <= 6 ? 6 : side <= 10 ? 10 : side <= 14 ? 14 : side <= 17 ? 17 : side <= 22 ? 22 : 30];
        large += side >= 18 ? 1 : 0;
    }
    out << "\n## Board sizes\n\n"
        << rows.size() << " levels; " << large
        << " of them have 18 rows or columns or more.\n\n| Longer side | Levels |\n|---|---:|\n";
    const std::map<int, std::string> labels{{6, "3 to 6"},    {10, "7 to 10"},  {14, "11 to 14"},
                                            {17, "15 to 17"}, {22, "18 to 22"}, {30, "23 to 30"}};
    for (const auto& [key, label] : labels) {
        out << "| " << label << " | " << (bySide.contains(key) ? bySide[key] : 0) << " |\n";
    }
    return out.str();
}

struct Options {
    fs::path plan = LEVELTOOL_PLAN;
    fs::path pictures = LEVELTOOL_PICTURES_DIR;
    fs::path out = LEVELTOOL_LEVELS_DIR;
    fs::path table = LEVELTOOL_TABLE;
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

    std::printf("%5s  %-22s  %-26s  %5s  %6s  %6s  %5s  %5s  %6s  %5s\n", "level", "file", "picture", "size",
                "colours", "blocks", "moved", "taps", "parked", "peak");
    std::vector<LevelRow> table;
    std::map<std::vector<int>, int> seen; // picture cells (with the size in front) -> level
    for (const PlanLine& entry : *plan) {
        std::string problem;
        const std::optional<Picture> picture = LoadPicture(options.pictures, entry, problem);
        if (!picture) {
            std::cerr << options.plan.string() << ":" << entry.lineNumber << ": " << problem << "\n";
            ok = false;
            continue;
        }
        std::vector<int> key{picture->rows, picture->columns};
        key.insert(key.end(), picture->cells.begin(), picture->cells.end());
        if (const auto [it, added] = seen.emplace(key, entry.level); !added) {
            std::cerr << options.plan.string() << ":" << entry.lineNumber << ": level " << entry.level
                      << " draws the same picture as level " << it->second << "\n";
            ok = false;
            continue;
        }
        std::vector<std::string> problems;
        const std::optional<Level> level = MakeLevel(*picture, entry, problems);
        if (!level) {
            for (const std::string& found : problems) {
                std::cerr << "level " << entry.level << " (" << entry.picture << "): " << found << "\n";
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
        LevelRow row{entry.level,
                     fileName,
                     picture->name,
                     level->rows,
                     level->columns,
                     CountColors(*level),
                     CountIf(*level, false),
                     CountIf(*level, true),
                     static_cast<int>(solution.taps.size()),
                     solution.parkings,
                     solution.peakTraySlots};
        const std::string size = std::to_string(row.rows) + "x" + std::to_string(row.columns);
        std::printf("%5d  %-22s  %-26s  %5s  %6d  %6d  %5d  %5d  %6d  %5d\n", row.level, fileName.c_str(),
                    row.picture.c_str(), size.c_str(), row.colours, row.blocks, row.moved, row.taps,
                    row.parked, row.peakSlots);
        table.push_back(std::move(row));
    }
    if (ok && !WriteText(options.table, LevelTable(table))) {
        std::cerr << "cannot write " << options.table << "\n";
        ok = false;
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
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    int bad = 0;
    int files = 0;
    std::string slowest;
    double slowestSeconds = 0;
    for (const fs::path& path : LevelValidator::LevelFiles(directory)) {
        const Clock::time_point fileStart = Clock::now();
        const std::optional<int> dataIndex = LevelNumbering::DataIndexOfFileName(path.filename().string());
        const std::optional<std::string> text = ReadText(path);
        std::vector<std::string> problems;
        if (!dataIndex) {
            problems.push_back("not a level file name the game asks for (Level{N}_Complete.txt)");
        } else if (!text) {
            problems.push_back("cannot be read");
        } else {
            problems = LevelValidator::CheckText(*text, *dataIndex);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - fileStart).count();
        if (seconds > slowestSeconds) {
            slowestSeconds = seconds;
            slowest = path.filename().string();
        }
        for (const std::string& problem : problems) {
            std::cerr << path.filename().string() << ": " << problem << "\n";
        }
        bad += problems.empty() ? 0 : 1;
        ++files;
    }
    std::vector<int> dataIndices;
    for (const fs::path& path : LevelValidator::LevelFiles(directory)) {
        if (const std::optional<int> index = LevelNumbering::DataIndexOfFileName(path.filename().string())) {
            dataIndices.push_back(*index);
        }
    }
    for (const std::string& problem : LevelValidator::CheckNumbering(dataIndices)) {
        std::cerr << directory.string() << ": " << problem << "\n";
        ++bad;
    }
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    std::cout << files << " level files checked in " << directory.string() << ", "
              << (bad == 0 ? std::string("all good") : std::to_string(bad) + " with problems") << "; "
              << std::fixed << std::setprecision(3) << total << " s, slowest " << slowest << " ("
              << slowestSeconds << " s)\n";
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

// Every level file's solved picture on one contact sheet, in level order, to look the set over.
int Sheet(const fs::path& file, const fs::path& levelsDirectory) {
    std::vector<std::pair<int, Level>> levels;
    for (const fs::path& path : LevelValidator::LevelFiles(levelsDirectory)) {
        const std::optional<int> dataIndex = LevelNumbering::DataIndexOfFileName(path.filename().string());
        const std::optional<int> levelNumber =
            dataIndex ? LevelNumbering::LevelForDataIndex(*dataIndex) : std::nullopt;
        if (const std::optional<Level> level = levelNumber ? LoadLevel(path) : std::nullopt) {
            levels.emplace_back(*levelNumber, *level);
        }
    }
    std::sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Level> ordered;
    for (auto& [number, level] : levels) {
        ordered.push_back(std::move(level));
    }
    std::string error;
    if (!PreviewPainter::WriteSheet(ordered, file, error)) {
        std::cerr << "cannot write " << file.string() << ": " << error << "\n";
        return 1;
    }
    std::cout << ordered.size() << " levels drawn to " << file.string() << "\n";
    return 0;
}

int Usage() {
    std::cerr << "usage: leveltool generate [--plan FILE] [--pictures DIR] [--out DIR] [--table FILE]\n"
                 "       leveltool validate [DIR]\n"
                 "       leveltool sheet FILE [--levels DIR]\n"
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
            } else if (args[i] == "--table") {
                options.table = args[i + 1];
            } else {
                return Usage();
            }
        }
        return Generate(options);
    }
    if (command == "validate" && args.size() <= 2) {
        return Validate(args.size() == 2 ? fs::path(args[1]) : fs::path(LEVELTOOL_LEVELS_DIR));
    }
    if (command == "sheet" && (args.size() == 2 || (args.size() == 4 && args[2] == "--levels"))) {
        return Sheet(args[1], args.size() == 4 ? fs::path(args[3]) : fs::path(LEVELTOOL_LEVELS_DIR));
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
