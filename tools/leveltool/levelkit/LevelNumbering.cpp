/*
 * Converts between level numbers, file indices and file names by arithmetic and text work alone,
 * without touching the disk. The two index functions undo each other for levels from 1 up, and
 * DataIndexOfFileName accepts the names that FileName builds from positive indices.
 */
#include "levelkit/LevelNumbering.h"

#include <algorithm>
#include <charconv>

namespace levelkit {

namespace {

constexpr std::string_view Prefix = "Level";
constexpr std::string_view Suffix = "_Complete.txt";
constexpr int FirstLaterFile = 100; // read by level 2

} // namespace

int LevelNumbering::DataIndexForLevel(int levelNumber) {
    // Level 2 gives 2 + 100 - 2 = 100 and level 3 gives 101.
    return levelNumber <= 1 ? 1 : levelNumber + FirstLaterFile - 2;
}

std::optional<int> LevelNumbering::LevelForDataIndex(int dataIndex) {
    if (dataIndex == 1) {
        return 1;
    }
    if (dataIndex >= FirstLaterFile) {
        return dataIndex - FirstLaterFile + 2;
    }
    return std::nullopt;
}

std::string LevelNumbering::FileName(int dataIndex) {
    return std::string(Prefix) + std::to_string(dataIndex) + std::string(Suffix);
}

std::optional<int> LevelNumbering::DataIndexOfFileName(std::string_view fileName) {
    if (!fileName.starts_with(Prefix) || !fileName.ends_with(Suffix)) {
        return std::nullopt;
    }
    // Prefix and suffix share no letters where they could overlap, so this length cannot wrap
    // below zero.
    const std::string_view digits =
        fileName.substr(Prefix.size(), fileName.size() - Prefix.size() - Suffix.size());
    // The game formats the index plainly, so "Level007" or "Level+7" would never be asked for.
    if (digits.empty() || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // Digits alone can still be too large for an int.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return index;
}

} // namespace levelkit
