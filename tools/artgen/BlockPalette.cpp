#include "BlockPalette.h"

namespace artgen {

const std::array<BlockKind, BlockPalette::Count>& BlockPalette::Kinds() {
    // Values 1..19 follow the colour enumeration of the block configs one to one, so a config's
    // colour and its cell value agree (the tutorial's green is 5 and its pink 10 either way).
    // Values 20 and 21 have no colour name of their own there; they are grey and teal here.
    static const std::array<BlockKind, Count> kinds = {{
        {1, "Blue", Hex(0x3D8BFF), Symbol::Drop},         {2, "Brown", Hex(0xA86B3C), Symbol::Square},
        {3, "Cyan", Hex(0x2ED3E6), Symbol::Diamond},      {4, "DarkBlue", Hex(0x3043B8), Symbol::Moon},
        {5, "Green", Hex(0x3CC24A), Symbol::Leaf},        {6, "LightGreen", Hex(0xA6E86C), Symbol::Cloud},
        {7, "LightPink", Hex(0xFFB5D0), Symbol::Flower},  {8, "LightYellow", Hex(0xFFF18C), Symbol::Sun},
        {9, "Orange", Hex(0xFF8A1F), Symbol::Triangle},   {10, "Pink", Hex(0xFF5FA8), Symbol::Heart},
        {11, "Purple", Hex(0x9B55E8), Symbol::Star},      {12, "PurpleRed", Hex(0xC4267C), Symbol::Crown},
        {13, "Red", Hex(0xEE3B3B), Symbol::Circle},       {14, "White", Hex(0xF3F5FA), Symbol::Snowflake},
        {15, "Yellow", Hex(0xFFD21F), Symbol::Bolt},      {16, "DarkBrown", Hex(0x5F3A22), Symbol::Hexagon},
        {17, "DarkGreen", Hex(0x1F7A3A), Symbol::Spade},  {18, "Black", Hex(0x2F323A), Symbol::Cross},
        {19, "LightOrange", Hex(0xFFBF7C), Symbol::Ring}, {20, "Gray", Hex(0x9AA3AE), Symbol::Plus},
        {21, "Teal", Hex(0x13A396), Symbol::Chevron},
    }};
    return kinds;
}

} // namespace artgen
