// Rounded display lettering for the few words and numbers drawn into pictures (the game's name,
// age badges). Glyphs are centre lines stroked with round ends, so the result does not depend on
// which fonts the build machine has.
#pragma once

#include <cairo.h>

#include <string_view>

namespace artgen {

class Lettering {
public:
    // Adds the centre lines of `text` to the path, the baseline's left end at (x, y) and capitals
    // `size` pixels tall; stroke the result with a width of about 0.2 * size. Characters without a
    // glyph are skipped. Returns the advance in pixels.
    static double AddText(cairo_t* cr, std::string_view text, double x, double y, double size);
    static double Measure(std::string_view text, double size);
};

} // namespace artgen
