// Tessary::BlockColor — the colour a block config shows. It names a config's colour; it is not a
// cell value (cell value v always uses entry v of the block config table, whatever colour that is).
#pragma once

#include "engine/data/FieldTable.h"

#include <cstdint>

namespace Tessary {

enum class BlockColor : std::int32_t {
    None = 0,
    Blue = 1,
    Brown = 2,
    Cyan = 3,
    DarkBlue = 4,
    Green = 5,
    LightGreen = 6,
    LightPink = 7,
    LightYellow = 8,
    Orange = 9,
    Pink = 10,
    Purple = 11,
    PurpleRed = 12,
    Red = 13,
    White = 14,
    Yellow = 15,
    DarkBrown = 16,
    DarkGreen = 17,
    Black = 18,
    LightOrange = 19,
};

const char* BlockColorName(BlockColor color); // "Green"; "" for values without a name

} // namespace Tessary

// Config files may name the colour ("color": "Green") instead of giving its number.
template <> struct engine::EnumNames<Tessary::BlockColor> {
    static const std::vector<std::pair<Tessary::BlockColor, const char*>>& Get();
};
