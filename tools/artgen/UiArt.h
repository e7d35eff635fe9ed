// Interface frames: buttons, panels, the coin and its counter, the loading bar, switches, sliders,
// badges, the plain white square for tinting and the placeholder. Stretchable pictures carry a
// nine-slice border in their sprite settings.
#pragma once

#include "Color.h"

namespace artgen {

class Canvas;
class OutputSet;

// The colours of one glossy button style, from the lit top of its face to its outline.
struct ButtonStyle {
    Rgba top;
    Rgba bottom;
    Rgba lip;
    Rgba outline;
};

class UiArt {
public:
    static void Generate(OutputSet& out);

    // ---- shared with the icon and screen painters ---------------------------------------------------
    static ButtonStyle Green();
    static ButtonStyle Orange();
    static ButtonStyle Blue();
    static ButtonStyle Grey();
    static ButtonStyle Red();
    // A raised rounded button body in the box (x, y, w, h); `lip` pixels of it are the darker base.
    static void DrawButtonBody(Canvas& c, double x, double y, double w, double h, double radius, double lip,
                               const ButtonStyle& style);
    // A gold coin of radius r centred on (cx, cy).
    static void DrawCoin(Canvas& c, double cx, double cy, double r);
};

} // namespace artgen
