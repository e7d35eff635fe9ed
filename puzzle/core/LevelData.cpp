/*
 * Turns level text into two block matrices of equal size. The text is cut into lines, the first
 * separator line divides them, and both halves go through the same matrix reader, which trims
 * lines, skips blank ones, reads cells and pads short rows. An unusable first matrix fails the
 * whole level, while an unusable second one is dropped and replaced by the first. Lines are views
 * into the text, which must stay alive until parsing ends; the finished level owns its numbers.
 */
#include "puzzle/core/LevelData.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"

#include <algorithm>
#include <cstdint>

namespace Tessary {

namespace {

// The white space a line is trimmed of: the ASCII controls and the Unicode space characters, so a
// line typed in any editor (carriage returns, no-break or ideographic spaces) trims the same way.
bool IsWhiteCodePoint(std::uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Length in bytes of a white-space character at the start of `s`, 0 when there is none.
std::size_t LeadingWhiteLength(std::string_view s) {
    if (s.empty())
        return 0;
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and the range
    // tests would go wrong.
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c0 = b(0);
    if (c0 < 0x80)
        return IsWhiteCodePoint(c0) ? 1 : 0;
    // Two-byte UTF-8: C2 A0 gives (2 << 6) | 0x20 = 0xA0, the no-break space.
    if ((c0 & 0xE0) == 0xC0 && s.size() >= 2 && (b(1) & 0xC0) == 0x80) {
        std::uint32_t cp = ((c0 & 0x1Fu) << 6) | (b(1) & 0x3Fu);
        return IsWhiteCodePoint(cp) ? 2 : 0;
    }
    // Three-byte UTF-8: E3 80 80 gives 3 << 12 = 0x3000, the ideographic space.
    if ((c0 & 0xF0) == 0xE0 && s.size() >= 3 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
        std::uint32_t cp = ((c0 & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
        return IsWhiteCodePoint(cp) ? 3 : 0;
    }
    // Longer characters and broken sequences count as text. No white-space code point in the list
    // needs more than three bytes.
    return 0;
}

// Length in bytes of a white-space character at the end of `s`, 0 when there is none.
std::size_t TrailingWhiteLength(std::string_view s) {
    if (s.empty())
        return 0;
    if (static_cast<unsigned char>(s.back()) < 0x80)
        return IsWhiteCodePoint(static_cast<unsigned char>(s.back())) ? 1 : 0;
    // Walk back to the lead byte of the last character (at most 3 bytes for the code points we trim).
    for (std::size_t len = 2; len <= 3 && len <= s.size(); ++len) {
        std::string_view tail = s.substr(s.size() - len);
        // The first byte that is not a continuation byte must start a character filling the whole
        // tail. A plain space followed by a stray 0x80 has length 1, not 2, so nothing is cut.
        if ((static_cast<unsigned char>(tail[0]) & 0xC0) != 0x80)
            return LeadingWhiteLength(tail) == len ? len : 0;
    }
    return 0;
}

// Only the view shrinks; the characters stay in the caller's buffer. A line of nothing but white
// space comes back empty.
std::string_view Trim(std::string_view s) {
    while (std::size_t n = LeadingWhiteLength(s))
        s.remove_prefix(n);
    while (std::size_t n = TrailingWhiteLength(s))
        s.remove_suffix(n);
    return s;
}

// Narrower than the trimming set: a no-break space between two numbers does not split them, and
// the joined token then reads as 0.
bool IsCellSeparator(char c) {
    return c == ' ' || c == '\t';
}

// Tells Parse whether a warning is still due, as TooLarge has already been logged by the reader.
enum class MatrixResult { Ok, NoRows, TooLarge };

MatrixResult ParseMatrixDetailed(const std::vector<std::string_view>& lines, int start, int end,
                                 LevelMatrix& out) {
    // The range is clamped to the existing lines, and an empty or reversed one ends as NoRows. The
    // output matrix is written only on Ok.
    start = std::max(start, 0);
    end = std::min(end, static_cast<int>(lines.size()));
    // Every cell goes into one flat list first; the rectangle is only made once its size is known.
    std::vector<int> values;
    // Offsets are stored instead of iterators because the value list may reallocate as it grows.
    std::vector<std::pair<std::size_t, std::size_t>> rows; // (first value, count)
    std::size_t widest = 0;
    for (int i = start; i < end; ++i) {
        std::string_view line = Trim(lines[static_cast<std::size_t>(i)]);
        if (line.empty())
            continue;
        std::size_t first = values.size();
        std::size_t pos = 0;
        while (pos < line.size()) {
            while (pos < line.size() && IsCellSeparator(line[pos]))
                ++pos;
            std::size_t tokenStart = pos;
            while (pos < line.size() && !IsCellSeparator(line[pos]))
                ++pos;
            if (pos > tokenStart)
                values.push_back(LevelData::ParseCell(line.substr(tokenStart, pos - tokenStart)));
        }
        std::size_t count = values.size() - first;
        rows.emplace_back(first, count);
        widest = std::max(widest, count);
    }
    if (rows.empty())
        return MatrixResult::NoRows;
    // Multiplied in 64 bits and checked before the matrix is allocated, since one very wide line
    // sets the width of every row.
    long long cells = static_cast<long long>(rows.size()) * static_cast<long long>(widest);
    if (cells > LevelData::MaxCells) {
        engine::Log::Warning(engine::Format("[LevelData] Level matrix too large: {0}x{1} cells (limit {2}).",
                                            rows.size(), widest, LevelData::MaxCells));
        return MatrixResult::TooLarge;
    }
    // Starting from zeros pads short rows on the right: lines "1 2 3" and "4" become 1 2 3 and 4 0
    // 0. Row r begins at r * widest, matching the row-by-row layout of Grid.
    out = LevelMatrix(static_cast<int>(rows.size()), static_cast<int>(widest), 0);
    for (std::size_t r = 0; r < rows.size(); ++r)
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(rows[r].first), rows[r].second,
                    out.Cells().begin() + static_cast<std::ptrdiff_t>(r * widest));
    return MatrixResult::Ok;
}

} // namespace

LevelData::LevelData(int rows, int columns, LevelMatrix complete, std::optional<LevelMatrix> shuffle)
    : _rows(rows), _columns(columns), _completeMatrix(std::move(complete)) {
    // The copy is taken from the member, because the parameter was already moved from in the
    // initializer list.
    _shuffleMatrix = shuffle ? std::move(*shuffle) : _completeMatrix;
}

int LevelData::ParseCell(std::string_view token) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    if (i == token.size())
        return 0;
    // Saturate while reading: a long run of digits is still an integer above 21.
    long long value = 0;
    for (; i < token.size(); ++i) {
        char c = token[i];
        if (c < '0' || c > '9')
            return 0;
        // Past 21 the digits are still checked but no longer added, so the value cannot overflow.
        // "2199" goes 2, 21, 219, stays there and is returned as 21, while "219x" still reads as
        // 0.
        if (value <= MaxBlockIndex)
            value = value * 10 + (c - '0');
    }
    if (negative)
        return 0;
    return static_cast<int>(std::min<long long>(value, MaxBlockIndex));
}

// The text after the last line feed is always added, even when empty: "a\nb\n" gives three lines,
// and empty text gives one.
std::vector<std::string_view> LevelData::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
}

std::optional<LevelMatrix> LevelData::ParseMatrix(const std::vector<std::string_view>& lines, int start,
                                                  int end) {
    LevelMatrix m;
    if (ParseMatrixDetailed(lines, start, end, m) != MatrixResult::Ok)
        return std::nullopt;
    return m;
}

std::optional<LevelData> LevelData::LoadFromResources(int levelIndex) {
    std::string path = engine::Format(PathFormat, levelIndex);
    auto asset = engine::Resources::Load<engine::TextAsset>(path);
    if (!asset || asset->text.empty()) {
        engine::Log::Warning("[LevelData] Level not found: " + path);
        return std::nullopt;
    }
    // The result holds no views into the asset's text, so it may outlive the asset.
    return Parse(asset->text, path);
}

std::optional<LevelData> LevelData::Parse(std::string_view text, std::string_view path) {
    if (text.empty()) {
        engine::Log::Warning("[LevelData] Level not found: " + std::string(path));
        return std::nullopt;
    }
    // A byte-order mark is not part of the first cell (editors on some systems add one).
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string_view> lines = SplitLines(text);
    int count = static_cast<int>(lines.size());
    int separator = -1;
    // Trimming lets a separator with spaces or a carriage return match. Only the first one divides
    // the text; a later "---" is read as a row with the single cell 0. Without any, all lines
    // belong to the Complete matrix.
    for (int i = 0; i < count; ++i)
        if (Trim(lines[static_cast<std::size_t>(i)]) == "---") {
            separator = i;
            break;
        }

    LevelMatrix complete;
    MatrixResult result = ParseMatrixDetailed(lines, 0, separator >= 0 ? separator : count, complete);
    if (result == MatrixResult::NoRows)
        engine::Log::Warning("[LevelData] Level has no Complete data.");
    if (result != MatrixResult::Ok)
        return std::nullopt;

    // A Shuffle part that is blank, too large or of another size does not fail the level. A 3x5
    // Shuffle beside a 3x4 Complete is dropped, and the constructor copies Complete instead.
    std::optional<LevelMatrix> shuffle;
    if (separator >= 0 && separator + 1 < count) {
        LevelMatrix parsed;
        if (ParseMatrixDetailed(lines, separator + 1, count, parsed) == MatrixResult::Ok &&
            parsed.Rows() == complete.Rows() && parsed.Columns() == complete.Columns())
            shuffle = std::move(parsed);
    }
    int rows = complete.Rows();
    int columns = complete.Columns();
    return LevelData(rows, columns, std::move(complete), std::move(shuffle));
}

int LevelData::GetCompleteBlockIndex(int row, int col) const {
    return GetBlockIndexFromMatrix(&_completeMatrix, row, col);
}

int LevelData::GetShuffleBlockIndex(int row, int col) const {
    return GetBlockIndexFromMatrix(&_shuffleMatrix, row, col);
}

// Bounds come from the matrix itself, not from the stored row and column counts. Parsed cells are
// already in range; the clamp also covers matrices supplied through the constructor or setters.
int LevelData::GetBlockIndexFromMatrix(const LevelMatrix* matrix, int row, int col) {
    if (!matrix || !matrix->InBounds(row, col))
        return 0;
    return std::clamp(matrix->At(row, col), 0, MaxBlockIndex);
}

} // namespace Tessary
