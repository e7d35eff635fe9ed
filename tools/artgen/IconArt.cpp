/*
 * Draws the interface icons, booster pictures, host badges and a few effect sprites, and writes
 * each through the OutputSet. Generate makes a fresh Canvas per picture, sized for the coordinates
 * of the drawing function it calls, so context state does not pass between pictures. The drawing
 * functions stack parts from back to front, mostly shadow, gradient body with outline, then
 * shading and gloss. Helpers give families one look: HostBadge for the round badges, IconGlyph and
 * OffSlash for the toggles, Rotated for tools drawn lying flat and then tilted. Glyph functions
 * only build paths, so one serves both shadow and fill.
 */
#include "IconArt.h"

#include "Canvas.h"
#include "OutputSet.h"

#include "Shapes.h"
#include "UiArt.h"
#include <string>

#include <cmath>
#include <numbers>

namespace artgen {

namespace {

void Sparkle(Canvas& c, double cx, double cy, double r, Rgba color) {
    // The shadow has no offset and takes the sparkle's own colour, which makes it a glow around
    // the star. Its blur follows the size: r = 12 gives 6 + 1 = 7.
    auto star = [=](cairo_t* cr) { Shapes::Star(cr, cx, cy, r, r * 0.22, 4, 0, r * 0.05); };
    c.Shadow(star, 0, 0, static_cast<int>(r * 0.5) + 1, WithAlpha(color, 0.7));
    c.Fill(star, color);
}

void GoldStar(Canvas& c, double cx, double cy, double r) {
    auto star = [=](cairo_t* cr) { Shapes::Star(cr, cx, cy, r, r * 0.5, 5, 0, r * 0.1); };
    c.Shadow(star, 0, r * 0.08, static_cast<int>(r * 0.12) + 1, Black(0.35));
    c.SetLinear(0, cy - r, 0, cy + r, {{0, Hex(0xFFF07A)}, {0.5, Hex(0xFFCF2A)}, {1, Hex(0xFFA000)}});
    c.FillSourceOutlined(star, Hex(0xA85A00), r * 0.08);
    c.InnerShadow(star, 0, -r * 0.06, static_cast<int>(r * 0.08) + 1, Hex(0xC86A00, 0.6));
    c.Gloss(star, cy - r, r * 0.85, 0.55);
}

// Draws `draw` in a frame rotated by `angle` about (cx, cy); effects inside follow the rotation.
template <typename F> void Rotated(Canvas& c, double cx, double cy, double angle, F draw) {
    // Drawing happens around (0, 0), which lands on (cx, cy). Shadow and InnerShadow take their
    // shape from this frame but apply dx and dy in picture pixels, so shadows still fall downwards
    // from a tilted tool. The restore also brings back the earlier source and line settings.
    cairo_save(c.Cr());
    cairo_translate(c.Cr(), cx, cy);
    cairo_rotate(c.Cr(), angle);
    draw();
    cairo_restore(c.Cr());
}

void DrawWand(Canvas& c) {
    // Stick along the local x axis, star at its far end.
    Rotated(c, 58, 104, -Pi / 4, [&] {
        // A negative angle tilts the local x axis up to the right, so the stick's far end (62, 0)
        // lands near (102, 60), where the star painted later with centre (110, 50) and radius 34
        // covers it.
        auto stick = [](cairo_t* cr) { Shapes::Capsule(cr, {-30, 0}, {62, 0}, 9); };
        c.Shadow(stick, 3, 4, 4, Black(0.35));
        c.SetLinear(0, -9, 0, 9, {{0, Hex(0x6B5AA8)}, {1, Hex(0x2C2058)}});
        c.FillSourceOutlined(stick, Hex(0x1C1440), 3);
        c.Fill([](cairo_t* cr) { Shapes::Capsule(cr, {-30, 0}, {-14, 0}, 9); }, White());
        c.Fill([](cairo_t* cr) { Shapes::RoundedRect(cr, 44, -9, 14, 18, 3); }, White());
        c.Fill([](cairo_t* cr) { Shapes::RoundedRect(cr, -12, -6, 60, 3, 1.5); }, White(0.35));
    });
    GoldStar(c, 110, 50, 34);
    Sparkle(c, 140, 98, 12, Hex(0xFFF6B0));
    Sparkle(c, 64, 30, 10, Hex(0xFFFFFF));
    Sparkle(c, 146, 22, 8, Hex(0xFFE27A));
}

void DrawBrush(Canvas& c) {
    Rotated(c, 72, 92, -Pi / 4, [&] {
        // Handle, ferrule and bristles lie in a row along the local x axis, at about -58 to 0, -2
        // to 22 and 18 to 82.
        auto handle = [](cairo_t* cr) { Shapes::Capsule(cr, {-58, 0}, {0, 0}, 10); };
        c.Shadow(handle, 3, 4, 4, Black(0.35));
        c.SetLinear(0, -10, 0, 10, {{0, Hex(0xF0AE66)}, {1, Hex(0xA85A22)}});
        c.FillSourceOutlined(handle, Hex(0x5E2E0E), 3);
        c.Fill([](cairo_t* cr) { Shapes::Circle(cr, -48, 0, 3.2); }, Hex(0x5E2E0E));

        auto bristles = [](cairo_t* cr) {
            cairo_new_sub_path(cr);
            cairo_move_to(cr, 18, -16);
            cairo_curve_to(cr, 44, -20, 70, -12, 82, 0);
            cairo_curve_to(cr, 70, 12, 44, 20, 18, 16);
            cairo_close_path(cr);
        };
        c.Shadow(bristles, 3, 4, 4, Black(0.3));
        c.SetLinear(18, 0, 82, 0, {{0, Hex(0xFFE9C4)}, {0.45, Hex(0xFF9EC2)}, {1, Hex(0xFF3E86)}});
        c.FillSourceOutlined(bristles, Hex(0x8A1446), 3);
        c.Gloss(bristles, -16, 14, 0.5);

        // Painted after both neighbours so that it covers the joints with the handle and the
        // bristles.
        auto ferrule = [](cairo_t* cr) { Shapes::RoundedRect(cr, -2, -17, 24, 34, 6); };
        c.SetLinear(0, -17, 0, 17, {{0, Hex(0xF4F7FB)}, {0.5, Hex(0xB9C2D0)}, {1, Hex(0x7D8798)}});
        c.FillSourceOutlined(ferrule, Hex(0x3D4556), 3);
        c.Fill([](cairo_t* cr) { Shapes::RoundedRect(cr, 8, -17, 3, 34, 1.5); }, Hex(0x3D4556, 0.5));
    });
    // Paint drops flicked off the tip.
    c.Fill([](cairo_t* cr) { Shapes::Circle(cr, 140, 46, 7); }, Hex(0xFF3E86));
    c.Fill([](cairo_t* cr) { Shapes::Circle(cr, 126, 24, 4.5); }, Hex(0xFF7BAA));
    c.Fill([](cairo_t* cr) { Shapes::Circle(cr, 138, 46, 2.2); }, White(0.8));
    Sparkle(c, 34, 36, 10, Hex(0xFFFFFF));
}

void DrawMagnet(Canvas& c) {
    Rotated(c, 76, 94, Pi / 5, [&] {
        auto magnet = [](cairo_t* cr) {
            // One outline: down the left arm, round the outer bend, up the right arm and back
            // along the inner bend of radius 22. Angles grow clockwise on screen, so arc_negative
            // from Pi to 0 passes through the bottom, as does the inner arc from 0 to Pi. The arms
            // are 50 - 22 = 28 wide.
            cairo_new_sub_path(cr);
            cairo_move_to(cr, -50, -46);
            cairo_line_to(cr, -50, 0);
            cairo_arc_negative(cr, 0, 0, 50, Pi, 0);
            cairo_line_to(cr, 50, -46);
            cairo_line_to(cr, 22, -46);
            cairo_line_to(cr, 22, 0);
            cairo_arc(cr, 0, 0, 22, 0, Pi);
            cairo_line_to(cr, -22, -46);
            cairo_close_path(cr);
        };
        c.Shadow(magnet, 3, 5, 5, Black(0.35));
        c.SetLinear(-50, 0, 50, 0, {{0, Hex(0xFF6A5E)}, {0.5, Hex(0xF0302E)}, {1, Hex(0xB8161E)}});
        c.FillSource(magnet);
        // Silver pole tips.
        cairo_save(c.Cr());
        // The clip limits the plain rectangles below to the magnet's shape; the restore lifts it
        // again, so the outline stroked afterwards keeps its full width. The arms begin at y = -46
        // and the silver ends at -26, which leaves tips 20 tall with a dark seam at their lower
        // end.
        cairo_new_path(c.Cr());
        magnet(c.Cr());
        cairo_clip(c.Cr());
        c.SetLinear(-50, 0, 50, 0, {{0, Hex(0xFFFFFF)}, {0.5, Hex(0xC3CBD8)}, {1, Hex(0x8A93A5)}});
        cairo_rectangle(c.Cr(), -60, -60, 120, 34);
        cairo_fill(c.Cr());
        c.SetColor(Hex(0x3D4556, 0.6));
        cairo_rectangle(c.Cr(), -60, -27, 120, 3);
        cairo_fill(c.Cr());
        cairo_restore(c.Cr());
        c.Stroke(magnet, Hex(0x5A0A12), 5);
        c.Fill([](cairo_t* cr) { Shapes::RoundedRect(cr, -44, -20, 7, 22, 3.5); }, White(0.45));
        // Pull lines above the poles.
        for (double x : {-36.0, 36.0}) {
            for (int i = -1; i <= 1; ++i) {
                // Three marks fan out over each pole, whose middle is (22 + 50) / 2 = 36 from the
                // axis. For x = 36 and i = 1 the mark runs from (48, -60) to (53, -75).
                Point a{x + i * 12.0, -58.0 - std::abs(i) * 2.0};
                Point b{x + i * 17.0, -72.0 - std::abs(i) * 3.0};
                c.Fill([=](cairo_t* cr) { Shapes::Capsule(cr, a, b, 3.2); }, Hex(0xFFD23A));
            }
        }
    });
}

void DrawLock(Canvas& c) {
    cairo_t* cr = c.Cr();
    auto shackle = [](cairo_t* cr2) {
        cairo_new_sub_path(cr2);
        cairo_arc(cr2, 64, 54, 26, Pi, 2 * Pi);
    };
    cairo_new_path(cr);
    cairo_move_to(cr, 38, 70);
    shackle(cr);
    cairo_line_to(cr, 90, 70);
    c.SetColor(Hex(0x3B3F4C));
    // The same path is stroked twice: 22 wide in dark, then 13 wide in the gradient, leaving a
    // dark rim of 4.5 on either side.
    cairo_set_line_width(cr, 22);
    cairo_stroke_preserve(cr);
    c.SetLinear(0, 20, 0, 70, {{0, Hex(0xF2F5FA)}, {1, Hex(0x9AA3B2)}});
    cairo_set_line_width(cr, 13);
    cairo_stroke(cr);
    auto body = [](cairo_t* cr2) { Shapes::RoundedRect(cr2, 24, 58, 80, 60, 16); };
    c.Shadow(body, 0, 4, 6, Black(0.35));
    c.SetLinear(0, 58, 0, 118, {{0, Hex(0xFFDD55)}, {1, Hex(0xF09A0A)}});
    c.FillSource(body);
    c.InnerShadow(body, 0, -4, 5, Hex(0xB06000, 0.6));
    c.Stroke(body, Hex(0x8A4A00), 4);
    c.Gloss(body, 60, 22, 0.55);
    auto hole = [](cairo_t* cr2) {
        Shapes::Circle(cr2, 64, 84, 8);
        Shapes::RoundedPolygon(cr2, {{60, 86}, {68, 86}, {71, 104}, {57, 104}}, 2);
    };
    c.Fill(hole, Hex(0x5A3000));
}

void DrawRibbon(Canvas& c) {
    cairo_t* cr = c.Cr();
    Rgba back = Hex(0xB81E3E), backDark = Hex(0x7A0E26), front = Hex(0xF0304E), outline = Hex(0x6A0A1E);
    // The shapes are mirrored about x = 256, so x on the left pairs with 512 - x on the right: 118
    // with 394. The tails are painted first, the folds next and the band over both, which gives
    // the folded look.
    auto tails = [](cairo_t* cr2) {
        Shapes::RoundedPolygon(cr2, {{14, 58}, {118, 58}, {118, 136}, {14, 136}, {44, 97}}, 4);
        Shapes::RoundedPolygon(cr2, {{498, 58}, {394, 58}, {394, 136}, {498, 136}, {468, 97}}, 4);
    };
    auto folds = [](cairo_t* cr2) {
        Shapes::RoundedPolygon(cr2, {{84, 112}, {118, 112}, {118, 136}}, 1);
        Shapes::RoundedPolygon(cr2, {{428, 112}, {394, 112}, {394, 136}}, 1);
    };
    auto band = [](cairo_t* cr2) {
        cairo_new_sub_path(cr2);
        cairo_move_to(cr2, 84, 34);
        cairo_curve_to(cr2, 200, 18, 312, 18, 428, 34);
        cairo_line_to(cr2, 428, 112);
        cairo_curve_to(cr2, 312, 96, 200, 96, 84, 112);
        cairo_close_path(cr2);
    };
    c.Shadow(tails, 0, 6, 8, Black(0.35));
    c.Shadow(band, 0, 6, 8, Black(0.35));
    c.FillOutlined(tails, back, outline, 3);
    c.InnerShadow(tails, 0, -5, 6, Black(0.25));
    c.FillOutlined(folds, backDark, outline, 2);
    c.SetLinear(0, 22, 0, 112, {{0, Hex(0xFF7088)}, {0.5, front}, {1, Hex(0xC81C3A)}});
    c.FillSourceOutlined(band, outline, 3);
    c.Gloss(band, 24, 34, 0.45);
    // Stitching along both edges.
    cairo_save(cr);
    // Dashes and line width would otherwise stay set on the context; the save and restore keep
    // them to the stitching.
    double dash[] = {10, 8};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_new_path(cr);
    cairo_move_to(cr, 96, 43);
    cairo_curve_to(cr, 204, 29, 308, 29, 416, 43);
    cairo_move_to(cr, 96, 102);
    cairo_curve_to(cr, 204, 88, 308, 88, 416, 102);
    c.SetColor(White(0.55));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void DrawGear(Canvas& c) {
    auto gear = [](cairo_t* cr) {
        for (int i = 0; i < 8; ++i) {
            // The teeth are one rounded rectangle turned in steps of 45 degrees. Points are
            // transformed as they join the path, so the restore leaves them where they are. They
            // reach inward to 24 from the centre, under the disc of radius 40, and merge with it.
            double a = 2 * Pi * i / 8;
            cairo_save(cr);
            cairo_translate(cr, 64, 64);
            cairo_rotate(cr, a);
            Shapes::RoundedRect(cr, -11, -54, 22, 30, 6);
            cairo_restore(cr);
        }
        Shapes::Circle(cr, 64, 64, 40);
        // The hole has to run against the disc's direction: the windings then cancel to zero
        // inside it, while the same direction would leave the disc solid. Starting a new sub-path
        // avoids a line from the circle to the hole.
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, 64, 64, 16, 2 * Pi, 0);
        cairo_close_path(cr);
    };
    c.Shadow(gear, 0, 4, 5, Black(0.35));
    c.SetLinear(0, 10, 0, 118, {{0, White()}, {1, Hex(0xD6DCE8)}});
    c.FillSourceOutlined(gear, Ink, 4);
    c.Stroke([](cairo_t* cr) { Shapes::Circle(cr, 64, 64, 26); }, Hex(0xB8C0D2), 3);
}

// White glyph, dark outline, soft shadow: the look of every settings icon.
void IconGlyph(Canvas& c, const Canvas::PathFn& path) {
    c.Shadow(path, 0, 4, 5, Black(0.35));
    c.SetLinear(0, 10, 0, 118, {{0, White()}, {1, Hex(0xDCE1EC)}});
    c.FillSourceOutlined(path, Ink, 4);
}

void OffSlash(Canvas& c) {
    auto slash = [](cairo_t* cr) { Shapes::Capsule(cr, {24, 24}, {104, 104}, 8); };
    c.FillOutlined(slash, Hex(0xF03A3A), White(), 4);
}

void Speaker(cairo_t* cr) {
    Shapes::RoundedPolygon(cr, {{18, 48}, {40, 48}, {66, 24}, {66, 104}, {40, 80}, {18, 80}}, 6);
}

void DrawSound(Canvas& c, bool on) {
    IconGlyph(c, Speaker);
    if (on) {
        // Arcs of about 56 degrees up and down from the right-hand direction. White 8 wide over
        // ink 16 wide leaves an ink edge of 4 on both sides; around r = 20 the ink ends at 28,
        // where that of r = 36 begins, so the second wave does not paint over the white of the
        // first.
        for (double r : {20.0, 36.0}) {
            auto wave = [r](cairo_t* cr) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, 66, 64, r, -Pi / 3.2, Pi / 3.2);
            };
            c.Stroke(wave, Ink, 16);
            c.Stroke(wave, White(), 8);
        }
    } else {
        OffSlash(c);
    }
}

void Note(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 40, 96);
    cairo_rotate(cr, -0.35);
    Shapes::Ellipse(cr, 0, 0, 17, 12);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, 92, 86);
    cairo_rotate(cr, -0.35);
    Shapes::Ellipse(cr, 0, 0, 17, 12);
    cairo_restore(cr);
    // The stems end at the height of the head centres, y = 96 and 86, and the sloping beam joins
    // their tops.
    Shapes::RoundedRect(cr, 48, 28, 9, 68, 3);
    Shapes::RoundedRect(cr, 100, 18, 9, 68, 3);
    Shapes::RoundedPolygon(cr, {{48, 28}, {109, 16}, {109, 34}, {48, 46}}, 3);
}

void DrawMusic(Canvas& c, bool on) {
    IconGlyph(c, Note);
    if (!on) {
        OffSlash(c);
    }
}

void DrawVibration(Canvas& c, bool on) {
    auto phone = [](cairo_t* cr) { Shapes::RoundedRect(cr, 42, 18, 44, 92, 10); };
    IconGlyph(c, phone);
    c.Fill([](cairo_t* cr) { Shapes::RoundedRect(cr, 49, 28, 30, 62, 4); }, Hex(0x7FB8FF));
    c.Fill([](cairo_t* cr) { Shapes::Circle(cr, 64, 99, 4); }, Ink);
    if (on) {
        for (double side : {-1.0, 1.0}) {
            auto zig = [side](cairo_t* cr) {
                double x = 64 + side * 36;
                cairo_new_sub_path(cr);
                cairo_move_to(cr, x, 36);
                cairo_line_to(cr, x + side * 8, 50);
                cairo_line_to(cr, x - side * 2, 64);
                cairo_line_to(cr, x + side * 8, 78);
                cairo_line_to(cr, x, 92);
            };
            c.Stroke(zig, Ink, 14);
            c.Stroke(zig, White(), 6);
        }
    } else {
        OffSlash(c);
    }
}

void DrawArrow(Canvas& c) {
    auto arrow = [](cairo_t* cr) {
        Shapes::RoundedPolygon(cr, {{14, 46}, {62, 46}, {62, 18}, {116, 64}, {62, 110}, {62, 82}, {14, 82}},
                               8);
    };
    c.Shadow(arrow, 0, 5, 6, Black(0.35));
    c.SetLinear(0, 18, 0, 110, {{0, Hex(0xFFF06A)}, {1, Hex(0xFFA914)}});
    c.FillSourceOutlined(arrow, Hex(0x9A4C08), 4);
    c.InnerShadow(arrow, 0, -4, 5, Hex(0xD06A00, 0.6));
    c.Gloss(arrow, 18, 40, 0.55);
}

void DrawSoftCircle(Canvas& c) {
    double s = c.Width();
    // Past the radius s / 2 a Cairo gradient carries on its last stop, here alpha 0, so painting
    // the whole surface leaves the corners transparent.
    c.SetRadial(s / 2, s / 2, 0, s / 2,
                {{0, White(1)}, {0.35, White(0.75)}, {0.7, White(0.25)}, {1, White(0)}});
    cairo_paint(c.Cr());
}

void DrawRays(Canvas& c) {
    double s = c.Width(), h = s / 2;
    cairo_t* cr = c.Cr();
    // The wedges go to a temporary group because the fade has to scale their alpha: cairo_mask
    // paints the group through the radial pattern, of which only alpha counts. Half way out, the
    // rays are left with 0.45.
    cairo_push_group(cr);
    for (int i = 0; i < 16; ++i) {
        // A wedge starts each 22.5 degrees and is 11.25 wide, so rays and gaps are equal.
        double a0 = 2 * Pi * i / 16, a1 = a0 + 2 * Pi / 32;
        cairo_move_to(cr, h, h);
        cairo_arc(cr, h, h, h, a0, a1);
        cairo_close_path(cr);
    }
    c.SetColor(White());
    cairo_fill(cr);
    cairo_pattern_t* rays = cairo_pop_group(cr);
    cairo_pattern_t* fade = cairo_pattern_create_radial(h, h, 0, h, h, h);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0.9);
    cairo_pattern_add_color_stop_rgba(fade, 0.5, 0, 0, 0, 0.45);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
    cairo_set_source(cr, rays);
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
    cairo_pattern_destroy(rays);
}

void DrawTapButton(Canvas& c) {
    double s = c.Width();
    for (int i = 0; i < 2; ++i) {
        double r = s * (0.47 - i * 0.04);
        c.Stroke([=](cairo_t* cr) { Shapes::Circle(cr, s / 2, s / 2, r); }, Hex(0xFFE27A, 0.35 + 0.25 * i),
                 5);
    }
    double r = s * 0.38;
    auto whole = [=](cairo_t* cr) { Shapes::Circle(cr, s / 2, s / 2 + 4, r); };
    c.Shadow(whole, 0, 6, 8, Black(0.35));
    UiArt::DrawButtonBody(c, s / 2 - r, s / 2 - r + 4, 2 * r, 2 * r, r, s * 0.05, UiArt::Orange());
    cairo_save(c.Cr());
    // Centre the hand's drawing box (about 40..160 wide, 0..185 tall) on the button.
    cairo_translate(c.Cr(), s / 2 - 100 * 0.62, s / 2 - 96 * 0.62 + 4);
    // Scaling after the translation leaves the offset above in picture pixels, which is why it
    // multiplies by 0.62 itself. DrawHand's shadow keeps its full offset and blur, as Canvas does
    // not scale them.
    cairo_scale(c.Cr(), 0.62, 0.62);
    IconArt::DrawHand(c);
    cairo_restore(c.Cr());
}

// ---- host buttons: a coloured round badge with a white glyph -----------------------------------------

void HostBadge(Canvas& c, Rgba color, const Canvas::PathFn& glyph) {
    // The glyph is painted after the gloss, so it stays plain white. Its path is used for shadow
    // and fill alike, and cut-outs show in both.
    auto disc = [](cairo_t* cr) { Shapes::Circle(cr, 64, 62, 54); };
    c.Shadow(disc, 0, 5, 6, Black(0.35));
    c.SetLinear(0, 8, 0, 116, {{0, Lighten(color, 0.25)}, {1, Darken(color, 0.2)}});
    c.FillSourceOutlined(disc, Darken(color, 0.45), 4);
    c.Gloss(disc, 10, 46, 0.35);
    c.Shadow(glyph, 0, 3, 3, Black(0.3));
    c.Fill(glyph, White());
}

void VideoGlyph(cairo_t* cr) { // a screen with a play mark cut out
    Shapes::RoundedRect(cr, 28, 36, 72, 52, 10);
    cairo_new_sub_path(cr);
    // The corners go down the left side first, against the frame's direction, which cuts the
    // triangle out; listed the other way round it would be filled in with the screen.
    cairo_move_to(cr, 56, 48);
    cairo_line_to(cr, 56, 76);
    cairo_line_to(cr, 78, 62);
    cairo_close_path(cr);
}

void GiftGlyph(cairo_t* cr) { // a wrapped present
    Shapes::RoundedRect(cr, 32, 56, 64, 38, 5);
    Shapes::RoundedRect(cr, 28, 42, 72, 14, 4);
    Shapes::Circle(cr, 54, 34, 9);
    Shapes::Circle(cr, 74, 34, 9);
}

void GridGlyph(cairo_t* cr) { // four tiles: more games
    for (int i = 0; i < 4; ++i)
        Shapes::RoundedRect(cr, 33 + (i % 2) * 33, 31 + (i / 2) * 33, 27, 27, 7);
}

void ShieldGlyph(cairo_t* cr) { // privacy: a shield with a check cut out
    Shapes::RoundedPolygon(cr, {{64, 24}, {98, 36}, {94, 72}, {64, 100}, {34, 72}, {30, 36}}, 6);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 60, 72); // against the shield's winding, so it is cut out
    cairo_line_to(cr, 82, 48);
    cairo_line_to(cr, 76, 42);
    cairo_line_to(cr, 60, 60);
    cairo_line_to(cr, 54, 54);
    cairo_line_to(cr, 48, 60);
    cairo_close_path(cr);
}

void HeadsetGlyph(cairo_t* cr) { // customer service
    cairo_new_sub_path(cr);
    cairo_arc(cr, 64, 66, 36, Pi, 2 * Pi);
    cairo_arc_negative(cr, 64, 66, 27, 2 * Pi, Pi);
    cairo_close_path(cr);
    Shapes::RoundedRect(cr, 24, 62, 20, 30, 8);
    Shapes::RoundedRect(cr, 84, 62, 20, 30, 8);
    Shapes::Capsule(cr, {92, 92}, {70, 102}, 4);
    Shapes::Circle(cr, 66, 102, 7);
}

void PowerGlyph(cairo_t* cr) { // exit
    cairo_new_sub_path(cr);
    // The ring is open for 0.6 radians on either side of straight up, about 69 degrees in all, and
    // the bar stands in that gap.
    cairo_arc(cr, 64, 66, 34, -Pi / 2 + 0.6, 3 * Pi / 2 - 0.6);
    cairo_arc_negative(cr, 64, 66, 24, 3 * Pi / 2 - 0.6, -Pi / 2 + 0.6);
    cairo_close_path(cr);
    Shapes::RoundedRect(cr, 58, 22, 12, 44, 6);
}

void GlobeGlyph(cairo_t* cr) { // language: a globe with its lines cut out
    Shapes::Circle(cr, 64, 62, 38);
    cairo_new_sub_path(cr);
    // A unit circle drawn in a scaled frame becomes an ellipse. The 15 by 32 one runs against the
    // disc and cuts it; the 8 by 26 one runs with it again and fills the middle, leaving two
    // curved slits.
    cairo_save(cr);
    cairo_translate(cr, 64, 62);
    cairo_scale(cr, 15, 32);
    cairo_arc_negative(cr, 0, 0, 1, 2 * Pi, 0);
    cairo_restore(cr);
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 64, 62);
    cairo_scale(cr, 8, 26);
    cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
    cairo_restore(cr);
    // Drawn right to left, against the disc's winding, so they are cut out.
    cairo_rectangle(cr, 100, 60, -72, 5);
    cairo_rectangle(cr, 94, 42, -60, 4);
    cairo_rectangle(cr, 94, 79, -60, 4);
}

} // namespace

void IconArt::DrawHand(Canvas& c) {
    // The finger, palm and thumb overlap in one path, so the outline runs around their union. The
    // index finger ends at y = 36 - 18 = 18 above x = 84; Generate takes the pivot from FingerTipX
    // and FingerTipY, so those need to match this shape.
    auto glove = [](cairo_t* cr) {
        Shapes::Capsule(cr, {84, 36}, {84, 104}, 18);  // index finger
        Shapes::RoundedRect(cr, 56, 86, 92, 78, 30);   // palm
        Shapes::Capsule(cr, {70, 132}, {40, 106}, 14); // thumb
    };
    // The folded fingers, lowest first, each outlined on its own so the knuckles read as separate.
    const Point fingers[][2] = {{{108, 140}, {136, 140}}, {{106, 121}, {140, 121}}, {{102, 101}, {136, 101}}};
    const double fingerRadius[] = {12.5, 14, 15};
    auto whole = [&](cairo_t* cr) {
        glove(cr);
        for (int i = 0; i < 3; ++i) {
            Shapes::Capsule(cr, fingers[i][0], fingers[i][1], fingerRadius[i]);
        }
    };
    auto outlined = [&](const Canvas::PathFn& path) {
        // The gradient is fixed to the hand's height, not to the piece being filled, so the
        // shading runs on from one piece to the next.
        c.SetLinear(0, 18, 0, 170, {{0, White()}, {1, Hex(0xDCE0EC)}});
        c.FillSourceOutlined(path, Ink, 4.5);
    };
    c.Shadow(whole, 4, 6, 6, Black(0.35));
    outlined(glove);
    // Each finger overlaps the one below: the lowest reaches up to 140 - 12.5 = 127.5, and the
    // next one down to 121 + 14 = 135.
    for (int i = 0; i < 3; ++i) {
        Point a = fingers[i][0], b = fingers[i][1];
        double r = fingerRadius[i];
        outlined([=](cairo_t* cr) { Shapes::Capsule(cr, a, b, r); });
    }
    c.Stroke(
        [](cairo_t* cr) {
            cairo_move_to(cr, 64, 121);
            cairo_line_to(cr, 74, 129);
        },
        WithAlpha(Ink, 0.5), 3.5);
    c.Fill([](cairo_t* cr) { Shapes::RoundedRect(cr, 77, 44, 7, 34, 3.5); }, White(0.9));
    // Cuff.
    auto cuff = [](cairo_t* cr) { Shapes::RoundedRect(cr, 56, 156, 92, 26, 9); };
    // Painted last to cover the palm's lower end, which reaches y = 164 while the cuff starts at
    // 156.
    c.SetLinear(0, 156, 0, 182, {{0, Hex(0x6FB7FF)}, {1, Hex(0x2F7BE0)}});
    c.FillSourceOutlined(cuff, Ink, 4.5);
}

void IconArt::Generate(OutputSet& out) {
    {
        const struct {
            const char* name;
            Rgba color;
            void (*glyph)(cairo_t*);
        } badges[] = {{"Reward", Hex(0xFF9A1F), VideoGlyph},    {"Order", Hex(0xB05CE8), GiftGlyph},
                      {"MoreGames", Hex(0x3C8CF0), GridGlyph},  {"Privacy", Hex(0x3DBE6A), ShieldGlyph},
                      {"Service", Hex(0x1FB5B0), HeadsetGlyph}, {"Exit", Hex(0xF0504A), PowerGlyph},
                      {"Language", Hex(0x5468E8), GlobeGlyph}};
        for (const auto& b : badges) {
            Canvas c(128, 128);
            HostBadge(c, b.color, b.glyph);
            out.WritePng(std::string("Images/UI/Host_") + b.name, c);
        }
    }
    {
        Canvas c(160, 160);
        DrawWand(c);
        out.WritePng("Images/UI/Booster_Wand", c);
    }
    {
        Canvas c(160, 160);
        DrawBrush(c);
        out.WritePng("Images/UI/Booster_Brush", c);
    }
    {
        Canvas c(160, 160);
        DrawMagnet(c);
        out.WritePng("Images/UI/Booster_Magnet", c);
    }
    {
        Canvas c(192, 192);
        DrawHand(c);
        // The picture counts y downwards and the pivot upwards, hence the subtraction from 1.0: a
        // tip 18 pixels below the top of 192 gives 0.906.
        SpriteMeta meta;
        // Pivot on the fingertip, so placing the hand on a target puts the finger on it.
        meta.pivot = {FingerTipX / 192.0, 1.0 - FingerTipY / 192.0};
        out.WritePng("Images/UI/Hand", c, meta);
    }
    {
        Canvas c(128, 128);
        DrawLock(c);
        out.WritePng("Images/UI/Lock", c);
    }
    {
        Canvas c(512, 160);
        DrawRibbon(c);
        SpriteMeta meta;
        // 130 pixels on each side take in the tails and folds, which end at x = 118 and begin
        // again at 394.
        meta.border = {130, 0, 130, 0};
        out.WritePng("Images/UI/Ribbon", c, meta);
    }
    {
        Canvas c(128, 128);
        GoldStar(c, 64, 66, 56);
        out.WritePng("Images/UI/Star", c);
    }
    {
        Canvas c(64, 64);
        Sparkle(c, 32, 32, 26, Hex(0xFFF8D0));
        c.Fill([](cairo_t* cr) { Shapes::Circle(cr, 32, 32, 4); }, White());
        out.WritePng("Images/Effects/Sparkle", c);
    }
    {
        Canvas c(128, 128);
        DrawSoftCircle(c);
        out.WritePng("Images/Effects/SoftCircle", c);
    }
    {
        Canvas c(512, 512);
        DrawRays(c);
        out.WritePng("Images/Effects/Rays", c);
    }
    {
        Canvas c(128, 128);
        DrawGear(c);
        out.WritePng("Images/UI/Icon_Settings", c);
    }
    // Each toggle is written twice, for example as Icon_Sound for on and Icon_SoundOff for off.
    for (bool on : {true, false}) {
        const char* suffix = on ? "" : "Off";
        {
            Canvas c(128, 128);
            DrawSound(c, on);
            out.WritePng(std::string("Images/UI/Icon_Sound") + suffix, c);
        }
        {
            Canvas c(128, 128);
            DrawMusic(c, on);
            out.WritePng(std::string("Images/UI/Icon_Music") + suffix, c);
        }
        {
            Canvas c(128, 128);
            DrawVibration(c, on);
            out.WritePng(std::string("Images/UI/Icon_Vibration") + suffix, c);
        }
    }
    {
        Canvas c(128, 128);
        DrawArrow(c);
        out.WritePng("Images/UI/Arrow", c);
    }
    {
        Canvas c(256, 256);
        DrawTapButton(c);
        out.WritePng("Images/UI/TapButton", c);
    }
}

} // namespace artgen
