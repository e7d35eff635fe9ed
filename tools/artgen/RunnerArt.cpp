/*
 * Paints the runner's pictures with Cairo, one Canvas per picture, which OutputSet::WritePng then
 * stores under Images/Runner. Generate runs the whole set. Flask, Bottle, Wing and Hourglass draw
 * in fixed coordinates on a 128 by 128 canvas that Generate makes and writes, while Bar,
 * LevelPreview and EndlessTrack make and write their own. A shape is a lambda that adds a path, so
 * one outline can serve shadow, fill and gloss. Paint order is depth order, and a SetLinear call
 * must stay directly ahead of the FillSource or FillSourceOutlined call that uses its gradient.
 */
#include "RunnerArt.h"

#include "Canvas.h"
#include "OutputSet.h"
#include "Shapes.h"
#include "Symbols.h"
#include "UiArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace artgen {

namespace {

// A round glossy disc of radius r with a dark rim, the base of the round controls.
void Disc(Canvas& c, double cx, double cy, double r, Rgba top, Rgba bottom, Rgba rim) {
    auto disc = [=](cairo_t* cr) { Shapes::Circle(cr, cx, cy, r); };
    // Sizes scale with r, so one routine serves both controls. For r = 60 the shadow drops 3.6
    // pixels and its size is 6 + 1 = 7; the added 1 keeps it above zero for a tiny disc.
    c.Shadow(disc, 0, r * 0.06, static_cast<int>(r * 0.1) + 1, Black(0.35));
    c.SetLinear(0, cy - r, 0, cy + r, {{0, top}, {1, bottom}});
    c.FillSourceOutlined(disc, rim, r * 0.07);
    c.Gloss(disc, cy - r, r * 0.9, 0.45);
}

// The belly starts at y 40 and the neck reaches down to 58. Both sub-paths wind the same way, so
// they fill as one body. Stopper and cross follow because they must lie over the glass.
void Flask(Canvas& c) {
    auto body = [](cairo_t* cr) {
        Shapes::Circle(cr, 64, 78, 38);
        Shapes::RoundedRect(cr, 50, 18, 28, 40, 6);
    };
    c.Shadow(body, 2, 4, 5, Black(0.35));
    c.SetLinear(0, 20, 0, 116, {{0, Hex(0xFF8A8A)}, {1, Hex(0xC4142C)}});
    c.FillSourceOutlined(body, Hex(0x6A0A18), 4);
    c.Fill([](cairo_t* cr) { Shapes::RoundedRect(cr, 46, 10, 36, 14, 5); }, Hex(0x9A6A3A));
    auto cross = [](cairo_t* cr) {
        Shapes::RoundedRect(cr, 56, 60, 16, 40, 4);
        Shapes::RoundedRect(cr, 44, 72, 40, 16, 4);
    };
    c.Fill(cross, White());
    c.Gloss(body, 20, 40, 0.5);
}

void Bottle(Canvas& c) {
    auto body = [](cairo_t* cr) { Shapes::RoundedRect(cr, 38, 30, 52, 86, 16); };
    c.Shadow(body, 2, 4, 5, Black(0.35));
    c.SetLinear(38, 0, 90, 0, {{0, Hex(0xFFE680)}, {1, Hex(0xF2A100)}});
    c.FillSourceOutlined(body, Hex(0x7A4A00), 4);
    c.FillOutlined([](cairo_t* cr) { Shapes::RoundedRect(cr, 48, 12, 32, 22, 6); }, Hex(0x3DBB5C),
                   Hex(0x1A5A2A), 3);
    auto bolt = [](cairo_t* cr) {
        cairo_move_to(cr, 70, 44);
        cairo_line_to(cr, 50, 78);
        cairo_line_to(cr, 64, 78);
        cairo_line_to(cr, 56, 104);
        cairo_line_to(cr, 80, 68);
        cairo_line_to(cr, 66, 68);
        cairo_close_path(cr);
    };
    c.FillOutlined(bolt, White(), Hex(0x7A4A00), 2.5);
    c.Gloss(body, 30, 40, 0.45);
}

void Wing(Canvas& c) {
    for (int side = -1; side <= 1; side += 2) {
        auto wing = [side](cairo_t* cr) {
            cairo_save(cr);
            cairo_translate(cr, 64, 70);
            cairo_scale(cr, side, 1);
            cairo_move_to(cr, 4, 10);
            cairo_curve_to(cr, 20, -40, 50, -50, 58, -44);
            cairo_curve_to(cr, 56, -20, 48, 0, 40, 10);
            cairo_curve_to(cr, 36, 22, 20, 30, 4, 22);
            cairo_close_path(cr);
            // Cairo stores path points already transformed, so the mirrored outline survives this
            // restore and is then painted in plain canvas coordinates.
            cairo_restore(cr);
        };
        c.Shadow(wing, 2, 4, 5, Black(0.3));
        c.SetLinear(0, 20, 0, 100, {{0, White()}, {1, Hex(0xBFE4FF)}});
        c.FillSourceOutlined(wing, Hex(0x3A6AA8), 3.5);
        for (int f = 0; f < 3; ++f) {
            // The mirroring transform does not apply here, so side is multiplied in by hand. The
            // right lines start at x 78, 90 and 102, the left ones at 50, 38 and 26.
            double x0 = 64 + side * (14 + f * 12), y0 = 58 - f * 8;
            c.Stroke(
                [=](cairo_t* cr) {
                    cairo_move_to(cr, x0, y0);
                    cairo_line_to(cr, x0 + side * 10, y0 + 22);
                },
                Hex(0x8CB8E8), 2.5);
        }
    }
    c.FillOutlined([](cairo_t* cr) { Shapes::Circle(cr, 64, 84, 12); }, Hex(0x5BC2FF), Hex(0x1C4A80), 3);
}

void Hourglass(Canvas& c) {
    auto glass = [](cairo_t* cr) {
        cairo_move_to(cr, 36, 24);
        cairo_line_to(cr, 92, 24);
        cairo_curve_to(cr, 92, 52, 70, 58, 70, 64);
        cairo_curve_to(cr, 70, 70, 92, 76, 92, 104);
        cairo_line_to(cr, 36, 104);
        cairo_curve_to(cr, 36, 76, 58, 70, 58, 64);
        cairo_curve_to(cr, 58, 58, 36, 52, 36, 24);
        cairo_close_path(cr);
    };
    c.Shadow(glass, 2, 4, 5, Black(0.3));
    c.FillOutlined(glass, Hex(0xE6F8FF), Hex(0x2A6A8A), 3.5);
    // Both heaps of sand are closed sub-paths of one fill; they end at y 56 and 78, leaving the
    // waist empty.
    c.Fill(
        [](cairo_t* cr) {
            cairo_move_to(cr, 44, 100);
            cairo_line_to(cr, 84, 100);
            cairo_curve_to(cr, 82, 86, 68, 80, 64, 78);
            cairo_curve_to(cr, 60, 80, 46, 86, 44, 100);
            cairo_close_path(cr);
            cairo_move_to(cr, 46, 34);
            cairo_line_to(cr, 82, 34);
            cairo_curve_to(cr, 78, 46, 68, 52, 64, 56);
            cairo_curve_to(cr, 60, 52, 50, 46, 46, 34);
            cairo_close_path(cr);
        },
        Hex(0x4FB8F0));
    for (double y : {16.0, 104.0})
        c.FillOutlined([y](cairo_t* cr) { Shapes::RoundedRect(cr, 28, y, 72, 12, 5); }, Hex(0xB07A3C),
                       Hex(0x5A3A1A), 3);
    c.Gloss(glass, 24, 30, 0.5);
}

void Bar(OutputSet& out, const char* path, int w, int h, Rgba top, Rgba bottom) {
    Canvas c(w, h);
    // There is no margin, so the bar fills its picture. A radius of half the height makes
    // semicircular ends, 14 pixels for a height of 28.
    auto bar = [=](cairo_t* cr) { Shapes::RoundedRect(cr, 0, 0, w, h, h / 2.0); };
    c.SetLinear(0, 0, 0, h, {{0, top}, {1, bottom}});
    c.FillSource(bar);
    c.Gloss(bar, 0, h * 0.45, 0.45);
    out.WritePng(path, c);
}

// A level list picture: a little landscape of its own colours (sky, hills, a path to a flag) with the
// level list's own label beneath it. Hues turn around the colour wheel from level to level.
void LevelPreview(OutputSet& out, int level) {
    constexpr int W = 240, H = 160;
    Canvas c(W, H);
    // The hue is a fraction of a full turn: level 1 gives 0.137, and level 8 gives 1.096, which
    // wraps to 0.096. Among 18 levels the closest hues are seven levels apart, 0.041 of a turn.
    double hue = std::fmod(level * 0.137, 1.0);
    // Turns a hue offset and a brightness into a pastel colour. Each channel stays between 55% and
    // 100% of light, so none drops to zero. The wheel does not start at red: position 0 with light
    // 1 gives red 0.55, green 1 and blue 1, a pale cyan. The sum of hue and shift must not be
    // negative, because fmod keeps the sign and the channel ramps expect positions from 0 to 6.
    auto mix = [hue](double shift, double light) {
        double h = std::fmod(hue + shift, 1.0) * 6;
        auto channel = [&](double offset) {
            double k = std::fmod(h + offset, 6.0);
            // The ramp rises over the first sixth, holds 1 for k from 1 to 3, falls to 0 at 4 and
            // stays there.
            double v = std::clamp(std::min(k, 4 - k), 0.0, 1.0);
            return std::clamp(light * (0.55 + 0.45 * v), 0.0, 1.0);
        };
        return Rgba{channel(5), channel(3), channel(1), 1};
    };
    auto frame = [](cairo_t* cr) { Shapes::RoundedRect(cr, 0, 0, W, H, 18); };
    c.SetLinear(0, 0, 0, H, {{0, mix(0.5, 1.0)}, {1, mix(0.55, 0.8)}});
    c.FillSource(frame);
    cairo_t* cr = c.Cr();
    cairo_save(cr);
    frame(cr);
    // Until the restore, painting is cut to the rounded frame, so the hills can run to the canvas
    // edges without filling its corners.
    cairo_clip(cr);
    c.Fill([](cairo_t* k) { Shapes::Circle(k, 190, 40, 18); }, Hex(0xFFF2A8));
    for (int i = 0; i < 3; ++i) {
        // Hills go from far to near, with base heights 80, 98 and 116 and light falling from 0.75
        // to 0.51. The highest possible crest is at y 68, clear of the sun, which ends at 58.
        double top = 80 + i * 18, phase = level * 0.9 + i * 2.1;
        auto hill = [=](cairo_t* k) {
            cairo_move_to(k, 0, H);
            // The step of 8 divides 240 evenly, so the last point lands on the right edge; a new
            // width needs a step that fits.
            for (int x = 0; x <= W; x += 8)
                cairo_line_to(k, x, top + 12 * std::sin(x * 0.03 + phase));
            cairo_line_to(k, W, H);
            cairo_close_path(k);
        };
        c.Fill(hill, mix(0.25 + 0.05 * i, 0.75 - 0.12 * i));
    }
    auto path = [](cairo_t* k) {
        cairo_move_to(k, 70, H);
        cairo_curve_to(k, 110, 130, 120, 120, 160, 108);
        cairo_line_to(k, 168, 112);
        cairo_curve_to(k, 130, 128, 125, 140, 105, H);
        cairo_close_path(k);
    };
    c.Fill(path, Hex(0xF1D9A6));
    c.Fill([](cairo_t* k) { Shapes::RoundedRect(k, 162, 70, 4, 40, 2); }, Hex(0x5A3A1A));
    c.Fill(
        [](cairo_t* k) {
            cairo_move_to(k, 166, 70);
            cairo_line_to(k, 190, 78);
            cairo_line_to(k, 166, 86);
            cairo_close_path(k);
        },
        Hex(0xE8413C));
    cairo_restore(cr);
    c.Gloss(frame, 0, H * 0.4, 0.25);
    c.Stroke(frame, White(0.9), 6);
    out.WritePng("Images/Runner/Levels/Level" + std::to_string(level), c);
}

// The endless track's pictures: the lane's surface (a pale road with kerbs and a dashed centre line,
// laid along one segment), the warning stripes of its obstacles and the heart of the blood bar.
void EndlessTrack(OutputSet& out) {
    {
        // The pattern periods (32 for joints, 128 for a kerb pair and for dashes) all divide 512,
        // so copies laid end to end join without a break. Keep the height a multiple of 128.
        constexpr int W = 256, H = 512;
        Canvas c(W, H);
        c.Fill([](cairo_t* cr) { cairo_rectangle(cr, 0, 0, W, H); }, Hex(0xF2E2C4));
        for (int y = 0; y < H; y += 32) // paving joints
            c.Fill([=](cairo_t* cr) { cairo_rectangle(cr, 0, y, W, 2); }, Hex(0xD9C39C));
        for (int y = 0; y < H; y += 64) { // red and white kerbs
            Rgba kerb = (y / 64) % 2 ? White() : Hex(0xE8413C);
            c.Fill([=](cairo_t* cr) { cairo_rectangle(cr, 0, y, 18, 64); }, kerb);
            c.Fill([=](cairo_t* cr) { cairo_rectangle(cr, W - 18, y, 18, 64); }, kerb);
        }
        for (int y = 16; y < H; y += 128)
            c.Fill([=](cairo_t* cr) { Shapes::RoundedRect(cr, W / 2.0 - 6, y, 12, 64, 6); }, White(0.9));
        out.WritePng("Images/Runner/TrackLane", c);
    }
    {
        constexpr int W = 256, H = 64;
        Canvas c(W, H);
        c.Fill([](cairo_t* cr) { cairo_rectangle(cr, 0, 0, W, H); }, Hex(0x2B2B36));
        // A stripe is 24 wide and leans right by H, a 45-degree slope. Starting at -64 puts the
        // first stripe's top edge at x 0 to 24, so the upper left corner is not left bare.
        for (int x = -H; x < W + H; x += 48)
            c.Fill(
                [=](cairo_t* cr) {
                    cairo_move_to(cr, x, H);
                    cairo_line_to(cr, x + 24, H);
                    cairo_line_to(cr, x + 24 + H, 0);
                    cairo_line_to(cr, x + H, 0);
                    cairo_close_path(cr);
                },
                Hex(0xFFC21F));
        out.WritePng("Images/Runner/HazardStripes", c);
    }
    {
        Canvas c(96, 96);
        auto heart = [](cairo_t* cr) {
            cairo_save(cr);
            cairo_translate(cr, 48, 50);
            cairo_scale(cr, 40, 40);
            Symbols::Path(cr, Symbol::Heart);
            cairo_restore(cr);
        };
        c.Shadow(heart, 0, 3, 4, Black(0.35));
        c.SetLinear(0, 10, 0, 90, {{0, Hex(0xFF8A9A)}, {1, Hex(0xD8203A)}});
        c.FillSourceOutlined(heart, Hex(0x6A0A18), 4);
        c.Gloss(heart, 12, 36, 0.5);
        out.WritePng("Images/Runner/Heart", c);
    }
}

} // namespace

void RunnerArt::Generate(OutputSet& out) {
    EndlessTrack(out);
    for (int level = 1; level <= 18; ++level)
        LevelPreview(out, level);
    {
        Canvas c(160, 160);
        auto slot = [](cairo_t* cr) { Shapes::RoundedRect(cr, 8, 8, 144, 144, 36); };
        c.Shadow(slot, 0, 4, 8, Black(0.4));
        c.SetLinear(0, 8, 0, 152, {{0, Hex(0x4A5A9A, 0.85)}, {1, Hex(0x1E2650, 0.85)}});
        c.FillSourceOutlined(slot, Hex(0xFFFFFF, 0.9), 5);
        c.Gloss(slot, 8, 60, 0.25);
        out.WritePng("Images/Runner/ItemSlot", c);
    }
    {
        Canvas c(128, 128);
        Flask(c);
        out.WritePng("Images/Runner/Item_Health", c);
    }
    {
        Canvas c(128, 128);
        Bottle(c);
        out.WritePng("Images/Runner/Item_Stamina", c);
    }
    {
        Canvas c(128, 128);
        Wing(c);
        out.WritePng("Images/Runner/Item_Fly", c);
    }
    {
        Canvas c(128, 128);
        Hourglass(c);
        out.WritePng("Images/Runner/Item_TimeFreeze", c);
    }
    {
        Canvas c(96, 72);
        auto pill = [](cairo_t* cr) { Shapes::RoundedRect(cr, 4, 4, 88, 64, 16); };
        c.Shadow(pill, 0, 3, 4, Black(0.4));
        c.SetLinear(0, 4, 0, 68, {{0, Hex(0xFF6A5A)}, {1, Hex(0xD81E3C)}});
        c.FillSourceOutlined(pill, White(), 4);
        c.Fill(
            [](cairo_t* cr) {
                cairo_move_to(cr, 38, 20);
                cairo_line_to(cr, 62, 36);
                cairo_line_to(cr, 38, 52);
                cairo_close_path(cr);
            },
            White());
        out.WritePng("Images/Runner/VideoBadge", c);
    }
    {
        Canvas c(300, 300);
        auto ring = [](cairo_t* cr) { Shapes::Circle(cr, 150, 150, 140); };
        c.Fill(ring, Hex(0x1E2650, 0.45));
        c.Stroke(ring, White(0.8), 8);
        for (int i = 0; i < 4; ++i) {
            // Quarter turns give right, down, left and up, as y grows downwards. For i = 0 the tip
            // is at (276, 150) and the base runs from (262, 162) to (262, 138), inside the ring
            // line's inner edge at 286.
            double a = i * Pi / 2;
            double x = 150 + std::cos(a) * 112, y = 150 + std::sin(a) * 112;
            c.Fill(
                [=](cairo_t* cr) {
                    cairo_move_to(cr, x + std::cos(a) * 14, y + std::sin(a) * 14);
                    cairo_line_to(cr, x + std::cos(a + Pi / 2) * 12, y + std::sin(a + Pi / 2) * 12);
                    cairo_line_to(cr, x - std::cos(a + Pi / 2) * 12, y - std::sin(a + Pi / 2) * 12);
                    cairo_close_path(cr);
                },
                White(0.85));
        }
        out.WritePng("Images/Runner/JoystickBase", c);
    }
    {
        Canvas c(140, 140);
        // The centre sits 2 above the middle, leaving 12 pixels below the disc and 8 above, which
        // gives the shadow more room.
        Disc(c, 70, 68, 60, Hex(0xFFFFFF), Hex(0xB8C6E8), Hex(0x3A4A80));
        out.WritePng("Images/Runner/JoystickKnob", c);
    }
    {
        Canvas c(220, 220);
        Disc(c, 110, 106, 100, Hex(0xFFD45A), Hex(0xF08A00), Hex(0x8A4200));
        auto arrow = [](cairo_t* cr) {
            cairo_move_to(cr, 110, 46);
            cairo_line_to(cr, 162, 104);
            cairo_line_to(cr, 130, 104);
            cairo_line_to(cr, 130, 156);
            cairo_line_to(cr, 90, 156);
            cairo_line_to(cr, 90, 104);
            cairo_line_to(cr, 58, 104);
            cairo_close_path(cr);
        };
        c.FillOutlined(arrow, White(), Hex(0x8A4200), 5);
        out.WritePng("Images/Runner/JumpButton", c);
    }
    {
        Canvas c(440, 44);
        // The inset of 2 is half the line width, so the outline's outer edge lands exactly on the
        // canvas border.
        auto frame = [](cairo_t* cr) { Shapes::RoundedRect(cr, 2, 2, 436, 40, 20); };
        c.FillOutlined(frame, Hex(0x1E2650, 0.7), White(0.9), 4);
        out.WritePng("Images/Runner/BarFrame", c);
    }
    // The health bar is 16 smaller than the 440 by 44 frame both ways, which leaves 8 pixels on
    // each side when centred.
    Bar(out, "Images/Runner/BarHealth", 424, 28, Hex(0xFF7A7A), Hex(0xD8203A));
    Bar(out, "Images/Runner/BarStamina", 424, 22, Hex(0xFFE680), Hex(0xF2A100));
    {
        // The picture is a straight strip with round ends, not a ring, and it fills its canvas
        // without a margin.
        Canvas c(120, 16);
        auto bar = [](cairo_t* cr) { Shapes::RoundedRect(cr, 0, 0, 120, 16, 8); };
        c.SetLinear(0, 0, 0, 16, {{0, Hex(0x9CF0FF)}, {1, Hex(0x2FA8E0)}});
        c.FillSource(bar);
        out.WritePng("Images/Runner/TimeRing", c);
    }
    (void)Ink;
}

} // namespace artgen
