// libFuzzer target: the level parser takes any byte sequence without crashing, and what it returns
// keeps its promises (matching sizes, cells in 0..21, a Shuffle matrix always present).
#include "puzzle/core/LevelData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto level = Tessary::LevelData::Parse(text, "fuzz");
    if (level) {
        const auto& complete = level->CompleteMatrix();
        const auto& shuffle = level->ShuffleMatrix();
        if (complete.Rows() != level->Rows() || complete.Columns() != level->Columns() ||
            shuffle.Rows() != complete.Rows() || shuffle.Columns() != complete.Columns() || complete.Empty())
            std::abort();
        for (int r = 0; r < level->Rows(); ++r)
            for (int c = 0; c < level->Columns(); ++c) {
                int a = level->GetCompleteBlockIndex(r, c);
                int b = level->GetShuffleBlockIndex(r, c);
                if (a < 0 || a > 21 || b < 0 || b > 21 || a != complete.At(r, c) || b != shuffle.At(r, c))
                    std::abort();
            }
        if (level->GetCompleteBlockIndex(-1, 0) != 0 || level->GetShuffleBlockIndex(0, level->Columns()) != 0)
            std::abort();
    }
    // Any range of lines, including empty and reversed ones.
    auto lines = Tessary::LevelData::SplitLines(text);
    int count = static_cast<int>(lines.size());
    int start = size > 0 ? data[0] % (count + 2) - 1 : 0;
    int end = size > 1 ? data[1] % (count + 2) - 1 : count;
    (void)Tessary::LevelData::ParseMatrix(lines, start, end);
    return 0;
}
