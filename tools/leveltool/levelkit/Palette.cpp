/*
 * Answers every colour lookup of the level tool from one constant table. The lookups by index go
 * straight to position index - 1, while the lookup by symbol walks the entries. Index 0 is the
 * gap: it has a symbol but no entry, so its name is empty and its colour 0.
 */
#include "levelkit/Palette.h"

#include "levelkit/Level.h"

#include <array>

namespace levelkit {

namespace {

// A larger MaxColorIndex stops the build here; without this check the lookups would answer the
// added colour as unknown.
static_assert(MaxColorIndex == 21, "one entry per colour index");

// Lower case for the plain colours, upper case for the dark ones; the light ones got free letters.
// The colours are the block art's (tools/artgen/BlockPalette.cpp), so a preview looks like the board.
constexpr std::array<PaletteEntry, 21> Table{{
    {1, 'b', "Blue", 0x3D8BFF},         {2, 'n', "Brown", 0xA86B3C},       {3, 'c', "Cyan", 0x2ED3E6},
    {4, 'B', "DarkBlue", 0x3043B8},     {5, 'g', "Green", 0x3CC24A},       {6, 'l', "LightGreen", 0xA6E86C},
    {7, 's', "LightPink", 0xFFB5D0},    {8, 'e', "LightYellow", 0xFFF18C}, {9, 'o', "Orange", 0xFF8A1F},
    {10, 'p', "Pink", 0xFF5FA8},        {11, 'v', "Purple", 0x9B55E8},     {12, 'm', "PurpleRed", 0xC4267C},
    {13, 'r', "Red", 0xEE3B3B},         {14, 'w', "White", 0xF3F5FA},      {15, 'y', "Yellow", 0xFFD21F},
    {16, 'N', "DarkBrown", 0x5F3A22},   {17, 'G', "DarkGreen", 0x1F7A3A},  {18, 'k', "Black", 0x2F323A},
    {19, 'a', "LightOrange", 0xFFBF7C}, {20, 'x', "Gray", 0x9AA3AE},       {21, 't', "Teal", 0x13A396},
}};

} // namespace

std::span<const PaletteEntry> Palette::Entries() {
    return Table;
}

int Palette::IndexOfSymbol(char symbol) {
    if (symbol == GapSymbol) {
        return 0;
    }
    // Case matters: 'b' gives 1 and 'B' gives 4. Symbols must stay unique, since the first match
    // wins.
    for (const PaletteEntry& entry : Table) {
        if (entry.symbol == symbol) {
            return entry.index;
        }
    }
    return -1;
}

char Palette::SymbolOfIndex(int index) {
    if (index == 0) {
        return GapSymbol;
    }
    if (index < 1 || index > static_cast<int>(Table.size())) {
        return '?';
    }
    // Entries must stay in index order without holes: index 16 reads Table[15], which holds 'N'.
    return Table[index - 1].symbol;
}

std::string_view Palette::NameOfIndex(int index) {
    if (index < 1 || index > static_cast<int>(Table.size())) {
        return {};
    }
    return Table[index - 1].name;
}

std::uint32_t Palette::ColorOfIndex(int index) {
    if (index < 1 || index > static_cast<int>(Table.size())) {
        return 0;
    }
    return Table[index - 1].color;
}

} // namespace levelkit
