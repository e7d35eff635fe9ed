#include "levelkit/Palette.h"

#include "levelkit/Level.h"

#include <array>

namespace levelkit {

namespace {

static_assert(MaxColorIndex == 21, "one entry per colour index");

// Lower case for the plain colours, upper case for the dark ones; the light ones got free letters.
constexpr std::array<PaletteEntry, 21> Table{{
    {1, 'b', "Blue"},       {2, 'n', "Brown"},      {3, 'c', "Cyan"},         {4, 'B', "DarkBlue"},
    {5, 'g', "Green"},      {6, 'l', "LightGreen"}, {7, 's', "LightPink"},    {8, 'e', "LightYellow"},
    {9, 'o', "Orange"},     {10, 'p', "Pink"},      {11, 'v', "Purple"},      {12, 'm', "PurpleRed"},
    {13, 'r', "Red"},       {14, 'w', "White"},     {15, 'y', "Yellow"},      {16, 'N', "DarkBrown"},
    {17, 'G', "DarkGreen"}, {18, 'k', "Black"},     {19, 'a', "LightOrange"}, {20, 'x', "Gray"},
    {21, 't', "Teal"},
}};

} // namespace

std::span<const PaletteEntry> Palette::Entries() {
    return Table;
}

int Palette::IndexOfSymbol(char symbol) {
    if (symbol == GapSymbol) {
        return 0;
    }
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
    return Table[index - 1].symbol;
}

std::string_view Palette::NameOfIndex(int index) {
    if (index < 1 || index > static_cast<int>(Table.size())) {
        return {};
    }
    return Table[index - 1].name;
}

} // namespace levelkit
