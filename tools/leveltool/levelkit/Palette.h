// levelkit::Palette — the colour table shared by the pictures, the level files and the block configs.
//
// Colour index v is drawn with the block config "Configs/Blocks/Block{v-1}"; the table says which
// colour that config shows. For 1 to 19 the index equals the value of that colour in the game's
// BlockColor enumeration, so index 5 is green and index 10 is pink, which the first level's tutorial
// relies on. The enumeration has no names for 20 and 21; the block art draws them grey and teal.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace levelkit {

struct PaletteEntry {
    int index;             // colour index in level files, 1 to 21
    char symbol;           // character that stands for it in a picture
    std::string_view name; // BlockColor name of its block config (20 and 21: the art's own name)
    std::uint32_t color;   // 0xRRGGBB, the colour the block art paints it (previews use it)
};

class Palette {
public:
    static constexpr char GapSymbol = '.'; // no tile (in a picture) or no block (in a start grid)
    static constexpr int GreenIndex = 5;
    static constexpr int PinkIndex = 10;

    static std::span<const PaletteEntry> Entries();
    static int IndexOfSymbol(char symbol);          // 0 for the gap symbol, -1 for an unknown one
    static char SymbolOfIndex(int index);           // the gap symbol for 0, '?' outside the table
    static std::string_view NameOfIndex(int index); // empty outside the table
    static std::uint32_t ColorOfIndex(int index);   // 0xRRGGBB; 0 for 0 and outside the table
};

} // namespace levelkit
