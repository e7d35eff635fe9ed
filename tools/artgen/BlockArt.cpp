/*
 * Draws the pictures for the board with cairo paths and writes them out as PNGs. Generate gives
 * each picture a canvas of its own, calls one drawing function on it and writes it with its sprite
 * settings. The cell pictures are laid out on a grid of 128 units and scaled to the size asked
 * for, while the two panels use fixed pixels because they are stretched as nine-slices. Everything
 * is painted back to front, so the order of the calls within a function decides what covers what.
 */
#include "BlockArt.h"

#include "Canvas.h"
#include "OutputSet.h"
#include "Shapes.h"

#include <string>

namespace artgen {

namespace {

// Light colours (white, light yellow...) carry a dark symbol; the rest a white one.
bool WantsDarkSymbol(Rgba c) {
    // Exactly 0.62 still gets the white symbol. DrawBlock and DrawCollapsed share this test, so
    // both states of a block change style at the same colour.
    return Luminance(c) > 0.62;
}

// The symbol's path is placed by moving and scaling the context around it. Cairo fixes points as
// they are added and keeps the path through a restore, so the shape stays where it was put, while
// a later stroke or gradient is not scaled by the radius.
void SymbolAt(cairo_t* cr, Symbol symbol, double cx, double cy, double radius) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, radius, radius);
    Symbols::Path(cr, symbol);
    cairo_restore(cr);
}

// For pictures that fill one board cell. The panels don't use it; they set a nine-slice border
// instead.
SpriteMeta CellMeta() {
    SpriteMeta meta;
    meta.pixelsPerUnit = BlockArt::CellPixels;
    return meta;
}

void DrawEmptyTile(Canvas& c, double size) {
    // One unit is 1/128 of the size, so the numbers below read as pixels of a 128 pixel cell: at
    // size 64, 22 * u is 11. Shadow values cast to int lose their fraction, so at size 32 a 3 * u
    // of 0.75 becomes 0.
    double u = size / 128.0;
    auto body = [=](cairo_t* cr) {
        Shapes::RoundedRect(cr, 3 * u, 3 * u, size - 6 * u, size - 6 * u, 22 * u);
    };
    c.Fill(body, Hex(0x1A1238, 0.16));
    c.InnerShadow(body, 0, 4 * u, static_cast<int>(8 * u), Black(0.22));
}

void DrawTraySlot(Canvas& c, double size) {
    double u = size / 128.0;
    auto body = [=](cairo_t* cr) {
        Shapes::RoundedRect(cr, 6 * u, 6 * u, size - 12 * u, size - 12 * u, 24 * u);
    };
    c.Fill(body, Hex(0x22184A, 0.42));
    // The dark shadow is moved down and the light one up, so shade falls under the upper edge and
    // a thin light runs along the lower one. That makes the slot look sunken.
    c.InnerShadow(body, 0, 6 * u, static_cast<int>(10 * u), Black(0.5));
    c.InnerShadow(body, 0, -3 * u, static_cast<int>(3 * u), White(0.22));
    c.Stroke(body, Hex(0xFFFFFF, 0.12), 2 * u);
}

void DrawCollapseFlash(Canvas& c, double size) {
    double u = size / 128.0;
    auto ring = [=](cairo_t* cr) {
        // Both rectangles go into one path, and even-odd filling leaves the inner one as a hole,
        // giving a band 8 units wide. Under cairo's default winding rule, two shapes traced the
        // same way would fill solid.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        Shapes::RoundedRect(cr, 10 * u, 10 * u, size - 20 * u, size - 20 * u, 24 * u);
        Shapes::RoundedRect(cr, 18 * u, 18 * u, size - 36 * u, size - 36 * u, 18 * u);
    };
    c.Shadow(ring, 0, 0, static_cast<int>(14 * u), Hex(0xFFF6C0, 0.9));
    c.Shadow(ring, 0, 0, static_cast<int>(4 * u), White(0.95));
    auto centre = [=](cairo_t* cr) {
        Shapes::RoundedRect(cr, 14 * u, 14 * u, size - 28 * u, size - 28 * u, 22 * u);
    };
    c.Shadow(centre, 0, 0, static_cast<int>(20 * u), White(0.35));
}

// A nine-slice panel of dark glass that sits behind the board or the tray.
void DrawBoardPanel(Canvas& c, double rim, Rgba tint) {
    // The panel keeps 8 pixels free at each side, 6 above and 10 below. The extra room at the
    // bottom is for the shadow, which is moved 5 pixels down.
    double w = c.Width(), h = c.Height();
    auto outer = [=](cairo_t* cr) { Shapes::RoundedRect(cr, 8, 6, w - 16, h - 16, 40); };
    auto inner = [=](cairo_t* cr) {
        // The corner radius shrinks by the rim so that both corners share a centre and the rim
        // keeps its width round the bend: a rim of 14 gives 40 - 14 = 26. The rim has to stay
        // below 40.
        Shapes::RoundedRect(cr, 8 + rim, 6 + rim, w - 16 - 2 * rim, h - 16 - 2 * rim, 40 - rim);
    };
    c.Shadow(outer, 0, 5, 10, Black(0.3));
    c.SetLinear(0, 6, 0, h - 10, {{0, Lighten(tint, 0.35)}, {1, Shade(tint, 0.1)}});
    c.FillSource(outer);
    c.Stroke(outer, Shade(tint, 0.45), 3);
    c.Fill(inner, Shade(WithAlpha(tint, 0.9), 0.35));
    c.InnerShadow(inner, 0, 6, 10, Black(0.45));
    c.Stroke(inner, White(0.18), 2);
}

} // namespace

void BlockArt::DrawBlock(Canvas& c, const BlockKind& kind, double size) {
    const double u = size / 128.0;
    const Rgba base = kind.color;
    // The face is 10 units shorter than the whole block, so a darker strip of the body shows below
    // it as the block's thickness. At 128 the body runs from 7 to 121 and the face ends at 111.
    const double m = 7 * u, w = size - 2 * m, depth = 10 * u, radius = 26 * u;
    auto whole = [=](cairo_t* cr) { Shapes::RoundedRect(cr, m, m, w, w, radius); };
    auto face = [=](cairo_t* cr) { Shapes::RoundedRect(cr, m, m, w, w - depth, radius); };
    c.Shadow(whole, 0, 5 * u, static_cast<int>(9 * u), Black(0.38));
    c.FillOutlined(whole, Shade(base, 0.34), Shade(base, 0.62), 2.2 * u);

    c.SetLinear(0, m, 0, m + w - depth, {{0.0, Lighten(base, 0.34)}, {0.45, base}, {1.0, Shade(base, 0.1)}});
    c.FillSource(face);
    // Light catching the upper rim of the face.
    c.InnerShadow(face, 0, 3 * u, static_cast<int>(3 * u), White(0.45));
    c.InnerShadow(face, 0, -4 * u, static_cast<int>(6 * u), Shade(base, 0.35));

    // Covers the upper 44 percent of the face, set in from its edges. It is drawn before the
    // symbol, so the symbol stays clear of the shine.
    auto gloss = [=](cairo_t* cr2) {
        Shapes::RoundedRect(cr2, m + 9 * u, m + 5 * u, w - 18 * u, (w - depth) * 0.44, radius * 0.75);
    };
    c.Gloss(gloss, m + 5 * u, (w - depth) * 0.44, 0.6);

    // Symbol: a soft drop under it, then the symbol itself.
    const double cx = size / 2, cy = m + (w - depth) / 2 + 1 * u, r = 32 * u;
    auto symbol = [=](cairo_t* cr2) { SymbolAt(cr2, kind.symbol, cx, cy, r); };
    if (WantsDarkSymbol(base)) {
        // A pale copy slightly lower is painted first. The dark symbol then covers all but its
        // lower edge, which makes it look cut into the face.
        auto lower = [=](cairo_t* cr2) { SymbolAt(cr2, kind.symbol, cx, cy + 2.2 * u, r); };
        c.Fill(lower, White(0.75));
        c.SetLinear(0, cy - r, 0, cy + r, {{0, Shade(base, 0.58)}, {1, Shade(base, 0.42)}});
        c.FillSource(symbol);
    } else {
        c.Shadow(symbol, 0, 3 * u, static_cast<int>(3 * u), Shade(base, 0.55));
        c.SetLinear(0, cy - r, 0, cy + r, {{0, White()}, {1, Hex(0xEEF0F8)}});
        c.FillSource(symbol);
    }

    // Sparkle on the upper left of the face.
    c.Fill([=](cairo_t* cr2) { Shapes::Ellipse(cr2, m + 17 * u, m + 14 * u, 5.5 * u, 4 * u); }, White(0.9));
    c.Fill([=](cairo_t* cr2) { Shapes::Circle(cr2, m + 28 * u, m + 11 * u, 2.4 * u); }, White(0.8));
}

void BlockArt::DrawCollapsed(Canvas& c, const BlockKind& kind, double size) {
    const double u = size / 128.0;
    const Rgba base = kind.color;
    // A smaller margin than DrawBlock's and no strip for thickness: a collapsed block lies flat
    // and fills more of its cell.
    const double m = 4 * u, w = size - 2 * m, radius = 22 * u;
    auto body = [=](cairo_t* cr) { Shapes::RoundedRect(cr, m, m, w, w, radius); };
    cairo_t* cr = c.Cr();

    c.SetLinear(0, m, 0, m + w, {{0.0, Shade(base, 0.12)}, {1.0, Shade(base, 0.02)}});
    c.FillSource(body);
    // Pressed into the tile: shade under the upper edge, a little light along the lower edge.
    c.InnerShadow(body, 0, 6 * u, static_cast<int>(8 * u), Black(0.38));
    c.InnerShadow(body, 0, -3 * u, static_cast<int>(4 * u), White(0.28));
    c.Stroke(body, Shade(base, 0.5), 2.2 * u);

    const double cx = size / 2, cy = size / 2, r = 30 * u;
    auto symbol = [=](cairo_t* cr2) { SymbolAt(cr2, kind.symbol, cx, cy, r); };
    auto lower = [=](cairo_t* cr2) { SymbolAt(cr2, kind.symbol, cx, cy + 2 * u, r); };
    // Together with the 0.62 limit this makes three ranges. Below 0.42 a light symbol sits over a
    // dark copy and looks raised. From 0.42 to 0.62 a dark symbol sits over a lighter tone of the
    // block, and above that over white.
    if (Luminance(base) < 0.42) {
        // On the darkest colours a carved symbol would vanish; raise it in a lighter tone instead.
        c.Fill(lower, Shade(base, 0.5));
        c.Fill(symbol, Lighten(base, 0.38));
    } else {
        c.Fill(lower, WantsDarkSymbol(base) ? White(0.6) : Lighten(base, 0.35));
        c.Fill(symbol, Shade(base, 0.42));
    }

    // The check that says "this one is home".
    const double bx = size - m - 18 * u, by = size - m - 18 * u, br = 13 * u;
    auto badge = [=](cairo_t* cr2) { Shapes::Circle(cr2, bx, by, br); };
    c.Shadow(badge, 0, 2 * u, static_cast<int>(3 * u), Black(0.35));
    c.FillOutlined(badge, White(), Shade(base, 0.45), 1.8 * u);
    // Starts from an empty path, so that nothing left over from the badge is stroked with the
    // check. At 128 the check runs from (100, 106.5) down to (104.3, 110.6) and up to (112.4,
    // 101.4), well inside the badge.
    cairo_new_path(cr);
    cairo_move_to(cr, bx - 6 * u, by + 0.5 * u);
    cairo_line_to(cr, bx - 1.7 * u, by + 4.6 * u);
    cairo_line_to(cr, bx + 6.4 * u, by - 4.6 * u);
    c.SetColor(Hex(0x2DB84B));
    cairo_set_line_width(cr, 4.2 * u);
    cairo_stroke(cr);
}

void BlockArt::DrawTile(Canvas& c, const BlockKind& kind, double size) {
    const double u = size / 128.0;
    const Rgba base = kind.color;
    // The tile is a pale version of the block's colour and its symbol is partly transparent, so a
    // waiting tile is not mistaken for a block. Margin and corner radius match DrawEmptyTile,
    // which gives both kinds of tile the same outline.
    const Rgba pastel = Mix(Hex(0xFFFFFF), base, 0.42);
    const double m = 3 * u, w = size - 2 * m, radius = 22 * u;
    auto body = [=](cairo_t* cr) { Shapes::RoundedRect(cr, m, m, w, w, radius); };
    c.SetLinear(0, m, 0, m + w, {{0.0, Shade(pastel, 0.06)}, {1.0, Lighten(pastel, 0.12)}});
    c.FillSource(body);
    c.InnerShadow(body, 0, 5 * u, static_cast<int>(8 * u), Black(0.26));
    c.Stroke(body, WithAlpha(Shade(base, 0.3), 0.55), 2 * u);

    const double cx = size / 2, cy = size / 2, r = 27 * u;
    c.Fill([=](cairo_t* cr2) { SymbolAt(cr2, kind.symbol, cx, cy + 1.5 * u, r); }, White(0.55));
    c.Fill([=](cairo_t* cr2) { SymbolAt(cr2, kind.symbol, cx, cy, r); }, WithAlpha(Shade(base, 0.22), 0.42));
}

// The kind's name goes into the file names, so a renamed colour also renames its three pictures.
// At CellPixels one unit is exactly one pixel, and whole-number shadow values lose nothing in
// their casts.
void BlockArt::Generate(OutputSet& out) {
    const int s = CellPixels;
    for (const BlockKind& kind : BlockPalette::Kinds()) {
        std::string name(kind.name);
        {
            Canvas c(s, s);
            DrawBlock(c, kind, s);
            out.WritePng("Images/Blocks/Block_" + name, c, CellMeta());
        }
        {
            Canvas c(s, s);
            DrawCollapsed(c, kind, s);
            out.WritePng("Images/Blocks/Block_" + name + "_Collapsed", c, CellMeta());
        }
        {
            Canvas c(s, s);
            DrawTile(c, kind, s);
            out.WritePng("Images/Blocks/Tile_" + name, c, CellMeta());
        }
    }
    {
        Canvas c(s, s);
        DrawEmptyTile(c, s);
        out.WritePng("Images/Blocks/Tile_Empty", c, CellMeta());
    }
    {
        Canvas c(s, s);
        DrawTraySlot(c, s);
        out.WritePng("Images/Blocks/TraySlot", c, CellMeta());
    }
    {
        Canvas c(s, s);
        DrawCollapseFlash(c, s);
        out.WritePng("Images/Blocks/CollapseFlash", c, CellMeta());
    }
    {
        Canvas c(192, 192);
        DrawBoardPanel(c, 14, Hex(0x7B5CE0));
        SpriteMeta meta;
        // The rounded corners end 48 pixels from the sides and 50 from the bottom, inside the 64
        // pixel border, so stretching the middle leaves them undistorted.
        meta.border = {64, 64, 64, 64};
        out.WritePng("Images/Board/BoardFrame", c, meta);
    }
    {
        Canvas c(160, 160);
        DrawBoardPanel(c, 8, Hex(0x5B7FE6));
        SpriteMeta meta;
        // The corners are the same as the board's whatever the rim, so 56 still holds them and
        // leaves 160 - 112 = 48 pixels in the middle to stretch.
        meta.border = {56, 56, 56, 56};
        out.WritePng("Images/Board/TrayBG", c, meta);
    }
}

} // namespace artgen
