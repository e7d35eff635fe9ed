/*
 * Holds the one table that pairs each colour value with its text and looks names up in it. The
 * table is built on first use and shared by later calls.
 */
#include "puzzle/core/BlockColor.h"

namespace Tessary {

const char* BlockColorName(BlockColor color) {
    for (auto& [value, name] : engine::EnumNames<BlockColor>::Get())
        if (value == color)
            return name;
    // Reached for a number outside the table, such as 20 cast to the enum.
    return "";
}

} // namespace Tessary

const std::vector<std::pair<Tessary::BlockColor, const char*>>&
engine::EnumNames<Tessary::BlockColor>::Get() {
    using C = Tessary::BlockColor;
    // A new enumerator needs a row here too, or its name comes back as "".
    static const std::vector<std::pair<C, const char*>> names = {
        {C::None, "None"},
        {C::Blue, "Blue"},
        {C::Brown, "Brown"},
        {C::Cyan, "Cyan"},
        {C::DarkBlue, "DarkBlue"},
        {C::Green, "Green"},
        {C::LightGreen, "LightGreen"},
        {C::LightPink, "LightPink"},
        {C::LightYellow, "LightYellow"},
        {C::Orange, "Orange"},
        {C::Pink, "Pink"},
        {C::Purple, "Purple"},
        {C::PurpleRed, "PurpleRed"},
        {C::Red, "Red"},
        {C::White, "White"},
        {C::Yellow, "Yellow"},
        {C::DarkBrown, "DarkBrown"},
        {C::DarkGreen, "DarkGreen"},
        {C::Black, "Black"},
        {C::LightOrange, "LightOrange"},
    };
    return names;
}
