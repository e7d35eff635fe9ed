// The shapes that tell block colours apart without colour: one distinct silhouette per colour.
// Paths are built in a unit box centred on the origin (about -1..1 on both axes, y down); callers
// translate and scale the context first.
#pragma once

#include <cairo.h>

namespace artgen {

enum class Symbol {
    Drop,
    Square,
    Diamond,
    Moon,
    Leaf,
    Cloud,
    Flower,
    Sun,
    Triangle,
    Heart,
    Star,
    Crown,
    Circle,
    Snowflake,
    Bolt,
    Hexagon,
    Spade,
    Cross,
    Ring,
    Plus,
    Chevron,
};

class Symbols {
public:
    static void Path(cairo_t* cr, Symbol symbol);
};

} // namespace artgen
