// The 21 block kinds in cell-value order (cell value v uses entry v - 1): their names in resource
// paths, their colours and their symbols.
#pragma once

#include "Color.h"
#include "Symbols.h"

#include <array>
#include <string_view>

namespace artgen {

struct BlockKind {
    int cellValue = 0;     // 1..21, the level files' colour index
    std::string_view name; // as in "Images/Blocks/Block_<name>"
    Rgba color;
    Symbol symbol = Symbol::Circle;
};

class BlockPalette {
public:
    static constexpr int Count = 21;
    static const std::array<BlockKind, Count>& Kinds();
};

} // namespace artgen
