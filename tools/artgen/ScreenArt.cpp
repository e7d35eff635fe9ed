/*
 * Paints the full-screen pictures, the hint box and the age badges. Generate makes a Canvas for
 * each, passes it to one of the Draw functions and writes the result as a PNG. The full-screen
 * painters work from back to front: an opaque gradient over the whole canvas, then light effects,
 * blocks and foreground. Their layout uses the fixed screen size W by H, while the hint box and
 * badges take their measures from the canvas. Helpers that paint through Cairo directly leave
 * their source set, so the next painter must choose its own.
 */
#include "ScreenArt.h"

#include "BlockArt.h"
#include "BlockPalette.h"
#include "Canvas.h"
#include "Lettering.h"
#include "OutputSet.h"
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace artgen {

namespace {

constexpr double W = ScreenArt::ScreenWidth;
constexpr double H = ScreenArt::ScreenHeight;

// One block to place: x and y are its centre, size its edge in pixels and angle its turn in
// degrees, positive being clockwise on screen. The splash uses kind 19, so the palette must hold
// at least 20 entries.
struct Scatter {
    double x, y, size, angle;
    int kind; // index into the palette
    bool collapsed;
};

void BackgroundGradient(Canvas& c, Rgba top, Rgba middle, Rgba bottom) {
    c.SetLinear(0, 0, 0, c.Height(), {{0, top}, {0.5, middle}, {1, bottom}});
    cairo_paint(c.Cr());
}

// Draws count wedges around a centre, each half as wide as its share of the circle: with 20 rays a
// wedge of 9 degrees is followed by a gap of 9. The wedges go into a temporary group, which is
// then painted through a radial mask. Only the mask's alpha counts, so its black stops simply fade
// the rays from full strength at the centre to nothing at the radius.
void Rays(Canvas& c, double cx, double cy, double radius, int count, double alpha) {
    cairo_t* cr = c.Cr();
    cairo_push_group(cr);
    for (int i = 0; i < count; ++i) {
        double a0 = 2 * Pi * i / count, a1 = a0 + Pi / count;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, radius, a0, a1);
        cairo_close_path(cr);
    }
    c.SetColor(White(alpha));
    cairo_fill(cr);
    // The popped group belongs to this function, as does the gradient made next. Cairo holds its
    // own reference to the current source, so both can be released once the mask is painted.
    cairo_pattern_t* rays = cairo_pop_group(cr);
    cairo_pattern_t* fade = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
    cairo_set_source(cr, rays);
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
    cairo_pattern_destroy(rays);
}

// Paints over the whole canvas, but the last stop is fully transparent, so the glow dies out at
// the radius.
void Glow(Canvas& c, double cx, double cy, double radius, Rgba color) {
    c.SetRadial(cx, cy, 0, radius, {{0, color}, {1, WithAlpha(color, 0)}});
    cairo_paint(c.Cr());
}

// Cairo applies these transforms to the drawing in reverse order: the block is shifted by half its
// size, turned, then moved to (x, y). It therefore turns about its own centre, not its corner.
void PlaceBlock(Canvas& c, const Scatter& s) {
    const BlockKind& kind = BlockPalette::Kinds()[static_cast<size_t>(s.kind)];
    cairo_save(c.Cr());
    cairo_translate(c.Cr(), s.x, s.y);
    cairo_rotate(c.Cr(), s.angle * Pi / 180);
    cairo_translate(c.Cr(), -s.size / 2, -s.size / 2);
    if (s.collapsed) {
        BlockArt::DrawCollapsed(c, kind, s.size);
    } else {
        BlockArt::DrawBlock(c, kind, s.size);
    }
    cairo_restore(c.Cr());
}

void Sparkle(Canvas& c, double cx, double cy, double r, double alpha) {
    auto star = [=](cairo_t* cr) { Shapes::Star(cr, cx, cy, r, r * 0.2, 4, 0, r * 0.04); };
    // A shadow without offset spreads evenly and reads as a halo; for r = 34 its size is 20 + 1 =
    // 21.
    c.Shadow(star, 0, 0, static_cast<int>(r * 0.6) + 1, Hex(0xFFF3A0, alpha * 0.8));
    c.Fill(star, White(alpha));
}

// The game's name in bubbly lettering: shadow, dark outline, warm gradient, a white rim on top.
void Title(Canvas& c, std::string_view text, double centreX, double baseline, double size) {
    double width = Lettering::Measure(text, size);
    double x = centreX - width / 2;
    double core = size * 0.25;
    auto path = [=](cairo_t* cr) { Lettering::AddText(cr, text, x, baseline, size); };
    cairo_t* cr = c.Cr();
    auto strokeWith = [&](double lineWidth) {
        // Stroking consumes the path, so the lettering is added afresh for each pass.
        cairo_new_path(cr);
        path(cr);
        cairo_set_line_width(cr, lineWidth);
        cairo_stroke(cr);
    };
    c.StrokeShadow(path, core + size * 0.2, 0, size * 0.08, static_cast<int>(size * 0.06),
                   Hex(0x1A0850, 0.45));
    c.SetColor(Hex(0xFFFFFF));
    // Letters are built from strokes of shrinking width, so the widest must go first or it would
    // hide the others. At size 175 the widths are 78.75 for white, 66.5 for the dark line and
    // 43.75 for the gradient, which leaves about 6 pixels of white and 11 of dark showing on each
    // side.
    strokeWith(core + size * 0.2);
    c.SetColor(Hex(0x2A1368));
    strokeWith(core + size * 0.13);
    c.SetLinear(0, baseline - size * 1.05, 0, baseline + size * 0.35,
                {{0, Hex(0xFFF48A)}, {0.45, Hex(0xFFC92A)}, {1, Hex(0xFF7A12)}});
    strokeWith(core);
    // A lighter core line offset upwards reads as a rounded, lit surface.
    cairo_save(cr);
    cairo_translate(cr, -size * 0.02, -size * 0.05);
    c.SetColor(White(0.5));
    strokeWith(core * 0.2);
    cairo_restore(cr);
}

void DrawSplash(Canvas& c) {
    BackgroundGradient(c, Hex(0x5B2FC9), Hex(0x4166E8), Hex(0x2FB6EE));
    Glow(c, W / 2, 760, 700, Hex(0xB9A2FF, 0.55));
    Rays(c, W / 2, 760, 1100, 20, 0.14);

    // Far blocks first (smaller, fainter), near ones last.
    const Scatter far[] = {
        {150, 240, 110, -14, 0, false},    {930, 300, 120, 12, 10, false}, {80, 1080, 100, 18, 4, false},
        {1000, 1000, 110, -10, 14, false}, {260, 1560, 100, 8, 5, false},  {820, 1620, 110, -16, 6, false},
        {560, 150, 90, 4, 19, false},      {540, 1800, 96, -6, 12, false},
    };
    for (const Scatter& s : far) {
        // The block is drawn into a group and faded as one picture. Fading its parts one by one
        // would let lower layers show through upper ones.
        cairo_push_group(c.Cr());
        PlaceBlock(c, s);
        cairo_pop_group_to_source(c.Cr());
        cairo_paint_with_alpha(c.Cr(), 0.55);
    }
    const Scatter near[] = {
        {170, 470, 190, -12, 9, false},  {900, 520, 180, 14, 0, false}, {130, 1330, 200, 10, 10, false},
        {930, 1300, 190, -8, 14, false}, {370, 1200, 150, 6, 4, false}, {700, 1230, 150, -6, 12, false},
        {540, 1420, 170, 0, 8, false},   {600, 300, 150, -8, 2, false},
    };
    for (const Scatter& s : near) {
        PlaceBlock(c, s);
    }

    Title(c, "Tessary", W / 2, 880, 175);
    Sparkle(c, 190, 690, 34, 0.95);
    Sparkle(c, 880, 740, 26, 0.9);
    Sparkle(c, 820, 580, 18, 0.8);
    Sparkle(c, 300, 960, 20, 0.85);
    Sparkle(c, 760, 980, 30, 0.9);
}

void DrawAdvisory(Canvas& c) {
    BackgroundGradient(c, Hex(0xEAF5FF), Hex(0xD8EBFF), Hex(0xC4DEFF));
    // Bokeh light.
    const double bokeh[][3] = {
        {160, 260, 180}, {940, 420, 240}, {120, 1500, 220}, {980, 1700, 200}, {560, 1850, 160}};
    for (const auto& b : bokeh) {
        c.Fill([&](cairo_t* cr) { Shapes::Circle(cr, b[0], b[1], b[2]); }, White(0.35));
    }
    // Faint blocks in the corners keep the screen in the game's family without competing with text.
    const Scatter corner[] = {{110, 120, 130, -12, 0, true},
                              {960, 150, 120, 10, 9, true},
                              {90, 1800, 120, 8, 4, true},
                              {990, 1790, 130, -8, 10, true}};
    for (const Scatter& s : corner) {
        cairo_push_group(c.Cr());
        PlaceBlock(c, s);
        cairo_pop_group_to_source(c.Cr());
        cairo_paint_with_alpha(c.Cr(), 0.35);
    }
    // A card where the advisory texts sit.
    auto card = [](cairo_t* cr) { Shapes::RoundedRect(cr, 100, 460, 880, 1000, 56); };
    c.Shadow(card, 0, 14, 24, Hex(0x1E3A78, 0.25));
    c.Fill(card, White(0.88));
    c.Stroke(card, Hex(0xFFFFFF), 4);
    c.Stroke([](cairo_t* cr) { Shapes::RoundedRect(cr, 124, 484, 832, 952, 40); }, Hex(0x9CC4FF, 0.6), 3);
}

void DrawGameBackground(Canvas& c) {
    BackgroundGradient(c, Hex(0x86C5FF), Hex(0x9DB2FF), Hex(0xB79CFF));
    Glow(c, W * 0.25, H * 0.2, 700, White(0.28));
    Glow(c, W * 0.85, H * 0.75, 800, Hex(0xFFD6F4, 0.3));
    // A quiet lattice of rounded squares, tilted, for texture.
    cairo_save(c.Cr());
    cairo_translate(c.Cr(), W / 2, H / 2);
    cairo_rotate(c.Cr(), -Pi / 12);
    cairo_new_path(c.Cr());
    // The lattice is larger than the screen because it is tilted by 15 degrees: the turned screen
    // reaches about 770 sideways and 1067 up and down from its centre, while the squares go beyond
    // 1200 and 1680. The squares do not overlap, and a single fill paints them all.
    for (int row = -14; row <= 14; ++row) {
        for (int col = -10; col <= 10; ++col) {
            // Odd rows shift by half a column. Comparing with 0 also works for negative rows,
            // where the remainder is -1.
            double x = col * 120 + (row % 2 == 0 ? 0 : 60), y = row * 120;
            Shapes::RoundedRect(c.Cr(), x - 34, y - 34, 68, 68, 18);
        }
    }
    c.SetColor(White(0.07));
    cairo_fill(c.Cr());
    cairo_restore(c.Cr());
}

void DrawHintBackground(Canvas& c) {
    double w = c.Width(), h = c.Height();
    auto box = [=](cairo_t* cr) { Shapes::RoundedRect(cr, 10, 8, w - 20, h - 20, 36); };
    c.Shadow(box, 0, 5, 8, Black(0.35));
    c.SetLinear(0, 8, 0, h - 12, {{0, Hex(0x2C2066, 0.9)}, {1, Hex(0x160E3A, 0.9)}});
    c.FillSource(box);
    c.Gloss([=](cairo_t* cr) { Shapes::RoundedRect(cr, 24, 14, w - 48, h * 0.35, 24); }, 14, h * 0.35, 0.18);
    c.Stroke(box, White(0.7), 4);
    c.Stroke([=](cairo_t* cr) { Shapes::RoundedRect(cr, 20, 18, w - 40, h - 40, 28); }, Hex(0xFFD23A, 0.5),
             2);
}

// `text` is the rating ("12+"); an empty one leaves the badge blank.
void DrawAgeBadge(Canvas& c, const std::string& text, Rgba color) {
    double w = c.Width(), h = c.Height();
    auto badge = [=](cairo_t* cr) { Shapes::RoundedRect(cr, 8, 8, w - 16, h - 18, 22); };
    c.Shadow(badge, 0, 4, 6, Black(0.35));
    c.SetLinear(0, 8, 0, h - 10, {{0, Lighten(color, 0.25)}, {1, Shade(color, 0.12)}});
    c.FillSource(badge);
    c.Stroke(badge, White(), 6);
    c.Stroke([=](cairo_t* cr) { Shapes::RoundedRect(cr, 4, 4, w - 8, h - 10, 25); }, Shade(color, 0.45), 2);
    c.Gloss([=](cairo_t* cr) { Shapes::RoundedRect(cr, 18, 14, w - 36, h * 0.3, 14); }, 14, h * 0.3, 0.45);
    if (text.empty())
        return;
    // Capitals 56 pixels tall, smaller when two digits would not fit inside the frame.
    double size = std::min(56.0, (w - 52) / Lettering::Measure(text, 1.0));
    double width = Lettering::Measure(text, size);
    double x = (w - width) / 2, baseline = h / 2 + size / 2 - 4;
    auto glyphs = [=](cairo_t* cr) { Lettering::AddText(cr, text, x, baseline, size); };
    cairo_t* cr = c.Cr();
    cairo_new_path(cr);
    glyphs(cr);
    c.SetColor(Shade(color, 0.55));
    cairo_set_line_width(cr, size * 0.34);
    // Keeping the path lets the narrower white stroke follow the same letters, leaving a dark edge
    // around them.
    cairo_stroke_preserve(cr);
    c.SetColor(White());
    cairo_set_line_width(cr, size * 0.2);
    cairo_stroke(cr);
}

} // namespace

void ScreenArt::Generate(OutputSet& out) {
    {
        Canvas c(ScreenWidth, ScreenHeight);
        DrawSplash(c);
        out.WritePng("Images/Screens/Splash", c);
    }
    {
        Canvas c(ScreenWidth, ScreenHeight);
        DrawAdvisory(c);
        out.WritePng("Images/Screens/Advisory", c);
    }
    {
        Canvas c(ScreenWidth, ScreenHeight);
        DrawGameBackground(c);
        out.WritePng("Images/Screens/GameBackground", c);
    }
    {
        Canvas c(800, 200);
        DrawHintBackground(c);
        SpriteMeta meta;
        // The rounded corners end at most 48 pixels from the picture's edges, inside this border
        // of 60. Keep it so when changing the radius or margins, or stretching would distort them.
        meta.border = {60, 60, 60, 60};
        out.WritePng("UI/HintBackground", c, meta);
    }
    struct Age {
        int years;
        Rgba color;
    };
    for (const Age& a :
         {Age{8, Hex(0x3CB44A)}, Age{12, Hex(0x2F8BF0)}, Age{16, Hex(0xFF9A1F)}, Age{18, Hex(0xE53935)}}) {
        Canvas c(128, 160);
        DrawAgeBadge(c, std::to_string(a.years) + "+", a.color);
        out.WritePng("My/Textrues/" + std::to_string(a.years), c);
    }
    {
        // What the age button shows when the host reports a rating without a picture.
        Canvas c(128, 160);
        DrawAgeBadge(c, "", Hex(0x8A94A8));
        out.WritePng("Images/UI/Host_AgeUnknown", c);
    }
}

} // namespace artgen
