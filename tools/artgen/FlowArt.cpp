/*
 * Draws the pictures of the level flow from fixed coordinates and hands each to the OutputSet
 * under its resource path. Each picture gets a Canvas of its own, so line caps, dashes and sources
 * set for one cannot reach the next. Within a picture the painting order is the stacking order, so
 * parts that others should hide come first. The clock face is shared by two pictures and the badge
 * by two modes, which differ in colours and glyph.
 */
#include "FlowArt.h"

#include "Canvas.h"
#include "OutputSet.h"
#include "Shapes.h"

#include <cmath>
#include <numbers>

namespace artgen {

namespace {

// A round clock face with a rim, its twelve ticks and hands at the given angles (radians, 0 = up).
void ClockFace(Canvas& c, double cx, double cy, double r, Rgba rim, double hour, double minute) {
    // Sizes are fractions of r, so the same face serves the callers with radius 56 and 92. Sine
    // for x and minus cosine for y turn an angle into a clockwise direction from the top: Pi / 2
    // gives (1, 0), three o'clock.
    auto face = [=](cairo_t* cr) { Shapes::Circle(cr, cx, cy, r); };
    // The added 1 keeps the blur radius above zero, at which Canvas would not blur at all; r = 56
    // gives 5 + 1 = 6.
    c.Shadow(face, 0, r * 0.06, static_cast<int>(r * 0.1) + 1, Black(0.35));
    c.SetLinear(0, cy - r, 0, cy + r, {{0, Lighten(rim, 0.25)}, {1, Darken(rim, 0.2)}});
    c.FillSourceOutlined(face, Darken(rim, 0.55), r * 0.06);
    c.Fill([=](cairo_t* cr) { Shapes::Circle(cr, cx, cy, r * 0.78); }, Hex(0xFFFDF4));
    c.InnerShadow([=](cairo_t* cr) { Shapes::Circle(cr, cx, cy, r * 0.78); }, 0, r * 0.05,
                  static_cast<int>(r * 0.08) + 1, Black(0.25));
    for (int i = 0; i < 12; ++i) {
        double a = i * Pi / 6;
        // Multiples of three are the quarter positions and get longer, thicker ticks: i = 3 runs
        // from 0.7 r in to 0.54 r, i = 1 only to 0.62 r.
        double len = i % 3 == 0 ? 0.16 : 0.08;
        c.Stroke(
            [=](cairo_t* cr) {
                cairo_move_to(cr, cx + std::sin(a) * r * 0.7, cy - std::cos(a) * r * 0.7);
                cairo_line_to(cr, cx + std::sin(a) * r * (0.7 - len), cy - std::cos(a) * r * (0.7 - len));
            },
            Hex(0x3A2E5A), r * (i % 3 == 0 ? 0.06 : 0.035));
    }
    auto hand = [&](double a, double len, double width, Rgba col) {
        c.Stroke(
            [=](cairo_t* cr) {
                cairo_move_to(cr, cx, cy);
                cairo_line_to(cr, cx + std::sin(a) * r * len, cy - std::cos(a) * r * len);
            },
            col, width);
    };
    cairo_set_line_cap(c.Cr(), CAIRO_LINE_CAP_ROUND);
    hand(hour, 0.38, r * 0.09, Hex(0x2E2360));
    hand(minute, 0.58, r * 0.06, Hex(0xE8413C));
    c.Fill([=](cairo_t* cr) { Shapes::Circle(cr, cx, cy, r * 0.08); }, Hex(0x2E2360));
    c.Gloss(face, cy - r, r * 0.8, 0.35);
}

void Heart(cairo_t* cr, double cx, double cy, double s) {
    // Starts at the lower tip and returns to it by way of the notch, mirrored about cx. For cy =
    // 128 and s = 96 the tip is at y = 214.4 and the notch at 84.8, just above the start of the
    // defeat picture's crack.
    cairo_move_to(cr, cx, cy + s * 0.9);
    cairo_curve_to(cr, cx - s * 1.4, cy, cx - s * 1.0, cy - s * 1.0, cx, cy - s * 0.45);
    cairo_curve_to(cr, cx + s * 1.0, cy - s * 1.0, cx + s * 1.4, cy, cx, cy + s * 0.9);
    cairo_close_path(cr);
}

void Backdrop(OutputSet& out) {
    constexpr int W = 1920, H = 1080;
    Canvas c(W, H);
    c.SetLinear(0, 0, 0, H, {{0, Hex(0x5BB8F5)}, {0.6, Hex(0xBDE8FF)}, {1, Hex(0xFFF1D0)}});
    c.FillSource([](cairo_t* cr) { cairo_rectangle(cr, 0, 0, W, H); });
    // Only the middle shows on a standing screen: the sun and the path stay near it.
    c.Fill([](cairo_t* cr) { Shapes::Circle(cr, 1120, 230, 170); }, Hex(0xFFF2A8, 0.25));
    c.Fill([](cairo_t* cr) { Shapes::Circle(cr, 1120, 230, 110); }, Hex(0xFFF2A8));
    for (int i = 0; i < 5; ++i) {
        // Alternate clouds sit 90 pixels lower. Each is one path, so where its three shapes
        // overlap the 0.85 white is laid on only once.
        double x = 180 + i * 390, y = 170 + (i % 2) * 90;
        c.Fill(
            [=](cairo_t* cr) {
                Shapes::Ellipse(cr, x, y, 120, 40);
                Shapes::Circle(cr, x - 40, y - 20, 50);
                Shapes::Circle(cr, x + 30, y - 30, 60);
            },
            White(0.85));
    }
    Rgba hills[] = {Hex(0x9ED88A), Hex(0x74C95E), Hex(0x4FA84A)};
    for (int i = 0; i < 3; ++i) {
        // Far hills first: the ridges sit around y = 620, 740 and 860 and each fill runs to the
        // bottom, so nearer hills cover the farther ones. The phase shifts the waves against each
        // other, which keeps the ridges from running parallel.
        double top = 620 + i * 120, phase = i * 1.7;
        c.Fill(
            [=](cairo_t* cr) {
                cairo_move_to(cr, 0, H);
                // 1920 is a multiple of 16, so the last sample lands on the right edge; otherwise
                // the ridge would start sloping down to the corner early.
                for (int x = 0; x <= W; x += 16)
                    cairo_line_to(cr, x, top + 50 * std::sin(x * 0.004 + phase) + 20 * std::sin(x * 0.011));
                cairo_line_to(cr, W, H);
                cairo_close_path(cr);
            },
            hills[i]);
    }
    c.Fill(
        [](cairo_t* cr) {
            // Tapers from 340 pixels wide at the bottom edge to about 40 at its far end, and is
            // painted after the hills because they would cover it.
            cairo_move_to(cr, 760, H);
            cairo_curve_to(cr, 900, 900, 1000, 820, 1180, 760);
            cairo_line_to(cr, 1220, 775);
            cairo_curve_to(cr, 1080, 850, 1060, 950, 1100, H);
            cairo_close_path(cr);
        },
        Hex(0xF1D9A6));
    out.WritePng("Images/Runner/Flow/LoadingBackdrop", c);
}

void Swirl(OutputSet& out) {
    constexpr int S = 256;
    Canvas c(S, S);
    c.SetRadial(
        S / 2.0, S / 2.0, 0, S / 2.0,
        {{0, Hex(0xFFFFFF)}, {0.35, Hex(0xB9F2FF)}, {0.8, Hex(0x7A5CFF, 0.9)}, {1, Hex(0x7A5CFF, 0)}});
    c.FillSource([](cairo_t* cr) { Shapes::Circle(cr, S / 2.0, S / 2.0, S / 2.0); });
    for (int arm = 0; arm < 4; ++arm) {
        double a0 = arm * Pi / 2;
        c.Stroke(
            [=](cairo_t* cr) {
                for (int k = 0; k <= 40; ++k) {
                    // The arm winds outward by 2.6 radians while its radius grows from 18 to 118;
                    // with half the stroke width added it reaches 122.5, inside the 128 of the
                    // picture.
                    double t = k / 40.0, a = a0 + t * 2.6, r = 18 + t * 100;
                    double x = S / 2.0 + std::cos(a) * r, y = S / 2.0 + std::sin(a) * r;
                    if (k == 0)
                        cairo_move_to(cr, x, y);
                    else
                        cairo_line_to(cr, x, y);
                }
            },
            White(0.7), 9);
    }
    out.WritePng("Images/Runner/Flow/PortalSwirl", c);
}

void ModeBadge(OutputSet& out, const char* path, Rgba top, Rgba bottom, bool runner) {
    Canvas c(256, 256);
    auto badge = [](cairo_t* cr) { Shapes::RoundedRect(cr, 12, 12, 232, 232, 56); };
    c.Shadow(badge, 0, 6, 10, Black(0.4));
    c.SetLinear(0, 12, 0, 244, {{0, top}, {1, bottom}});
    c.FillSourceOutlined(badge, White(), 8);
    if (runner) {
        // A running figure: head, body and swinging limbs.
        cairo_set_line_cap(c.Cr(), CAIRO_LINE_CAP_ROUND);
        c.Fill([](cairo_t* cr) { Shapes::Circle(cr, 146, 62, 22); }, White());
        // One limb is a bent line through three points. Both legs start at (118, 140), where the
        // torso line bends, so moving the hip means changing all three calls.
        auto limb = [&](double x0, double y0, double x1, double y1, double x2, double y2) {
            c.Stroke(
                [=](cairo_t* cr) {
                    cairo_move_to(cr, x0, y0);
                    cairo_line_to(cr, x1, y1);
                    cairo_line_to(cr, x2, y2);
                },
                White(), 20);
        };
        limb(134, 96, 118, 140, 110, 146);
        limb(118, 140, 150, 170, 146, 206);
        limb(118, 140, 92, 170, 60, 172);
        limb(132, 104, 170, 120, 190, 100);
        limb(132, 104, 100, 112, 82, 92);
        for (int i = 0; i < 3; ++i)
            c.Stroke(
                [=](cairo_t* cr) {
                    cairo_move_to(cr, 30, 110 + i * 28);
                    cairo_line_to(cr, 64 - i * 8, 110 + i * 28);
                },
                White(0.7), 10);
    } else {
        // A treasure map: a folded sheet with a dashed trail to a cross.
        auto sheet = [](cairo_t* cr) {
            cairo_move_to(cr, 50, 70);
            cairo_line_to(cr, 100, 56);
            cairo_line_to(cr, 156, 72);
            cairo_line_to(cr, 206, 58);
            cairo_line_to(cr, 206, 190);
            cairo_line_to(cr, 156, 204);
            cairo_line_to(cr, 100, 188);
            cairo_line_to(cr, 50, 202);
            cairo_close_path(cr);
        };
        c.FillOutlined(sheet, Hex(0xFFF1C9), Hex(0x7A4A1A), 5);
        // The round caps add 3 pixels to each end of a dash at width 6, so the gaps of 10 show as
        // about 4.
        double dash[] = {12, 10};
        cairo_set_dash(c.Cr(), dash, 2, 0);
        c.Stroke(
            [](cairo_t* cr) {
                cairo_move_to(cr, 70, 180);
                cairo_curve_to(cr, 110, 120, 130, 170, 170, 100);
            },
            Hex(0xC0392B), 6);
        // The dash pattern stays in the context until changed, and Stroke does not reset it;
        // without this the cross would come out dashed.
        cairo_set_dash(c.Cr(), nullptr, 0, 0);
        cairo_set_line_cap(c.Cr(), CAIRO_LINE_CAP_ROUND);
        c.Stroke(
            [](cairo_t* cr) {
                cairo_move_to(cr, 160, 88);
                cairo_line_to(cr, 184, 112);
                cairo_move_to(cr, 184, 88);
                cairo_line_to(cr, 160, 112);
            },
            Hex(0xC0392B), 9);
    }
    c.Gloss(badge, 12, 100, 0.3);
    out.WritePng(path, c);
}

} // namespace

void FlowArt::Generate(OutputSet& out) {
    {
        Canvas c(128, 128);
        // About 59 degrees for the hour hand, close to two o'clock, and 270 for the minute hand,
        // which points left.
        ClockFace(c, 64, 64, 56, Hex(0x5BC2FF), Pi * 0.33, Pi * 1.5);
        out.WritePng("Images/Runner/Flow/Clock", c);
    }
    {
        // An alarm clock ringing: bells on top, feet below, shake marks at the sides.
        Canvas c(256, 256);
        for (int side = -1; side <= 1; side += 2) {
            double bx = 128 + side * 62;
            c.FillOutlined([=](cairo_t* cr) { Shapes::Circle(cr, bx, 52, 30); }, Hex(0xFFD34D), Hex(0x8A5A00),
                           5);
            c.Stroke(
                [=](cairo_t* cr) {
                    cairo_move_to(cr, 128 + side * 70, 206);
                    cairo_line_to(cr, 128 + side * 88, 236);
                },
                Hex(0x8A1A2A), 12);
            for (int k = 0; k < 2; ++k)
                c.Stroke(
                    [=](cairo_t* cr) {
                        double x = 128 + side * (112 + k * 14);
                        cairo_move_to(cr, x, 110 + k * 6);
                        cairo_line_to(cr, x + side * 8, 130 + k * 6);
                    },
                    Hex(0xFFFFFF), 6);
        }
        // Painted last so that the face hides the inner parts of the bells and the upper ends of
        // the feet; those start about 96 pixels from its centre, under an outline that reaches
        // 97.5.
        ClockFace(c, 128, 140, 92, Hex(0xE8413C), 0, 0);
        out.WritePng("Images/Runner/Flow/TimeUp", c);
    }
    {
        // A cracked heart.
        Canvas c(256, 256);
        auto heart = [](cairo_t* cr) { Heart(cr, 128, 128, 96); };
        c.Shadow(heart, 0, 8, 10, Black(0.35));
        c.SetLinear(0, 40, 0, 220, {{0, Hex(0xFF8A9A)}, {1, Hex(0xC4142C)}});
        c.FillSourceOutlined(heart, Hex(0x6A0A18), 7);
        c.Stroke(
            [](cairo_t* cr) {
                cairo_move_to(cr, 128, 86);
                cairo_line_to(cr, 112, 122);
                cairo_line_to(cr, 140, 146);
                cairo_line_to(cr, 120, 186);
            },
            Hex(0x6A0A18), 9);
        c.Gloss(heart, 40, 70, 0.45);
        out.WritePng("Images/Runner/Flow/Defeat", c);
    }
    {
        // A golden trophy cup with handles on a wooden stand.
        Canvas c(256, 256);
        auto cup = [](cairo_t* cr) {
            cairo_move_to(cr, 64, 40);
            cairo_line_to(cr, 192, 40);
            cairo_curve_to(cr, 192, 130, 160, 156, 128, 160);
            cairo_curve_to(cr, 96, 156, 64, 130, 64, 40);
            cairo_close_path(cr);
        };
        // The handles are full rings painted before the cup, which covers their inner parts.
        for (int side = -1; side <= 1; side += 2)
            c.Stroke([=](cairo_t* cr) { Shapes::Circle(cr, 128 + side * 70, 82, 26); }, Hex(0xC99A1A), 12);
        c.Shadow(cup, 0, 6, 8, Black(0.35));
        c.SetLinear(64, 0, 192, 0, {{0, Hex(0xFFE27A)}, {0.5, Hex(0xFFC928)}, {1, Hex(0xC99A1A)}});
        c.FillSourceOutlined(cup, Hex(0x7A5A00), 5);
        // The stem spans y = 158 to 194 and so overlaps both the cup's foot at 160 and the stand's
        // top at 190, leaving no gap.
        c.FillOutlined([](cairo_t* cr) { Shapes::RoundedRect(cr, 116, 158, 24, 36, 4); }, Hex(0xFFC928),
                       Hex(0x7A5A00), 4);
        c.FillOutlined([](cairo_t* cr) { Shapes::RoundedRect(cr, 78, 190, 100, 36, 8); }, Hex(0x9A6A3A),
                       Hex(0x4A2A10), 4);
        c.FillOutlined([](cairo_t* cr) { Shapes::Star(cr, 128, 92, 30, 13, 5, 0, 3); }, White(),
                       Hex(0xC99A1A), 3);
        c.Gloss(cup, 40, 60, 0.45);
        out.WritePng("Images/Runner/Flow/Trophy", c);
    }
    {
        // The shade behind a popup: dark navy, deeper towards the edges.
        Canvas c(128, 128);
        // The corners are 90.5 pixels from the centre, just short of the radius of 92, so the
        // darkening reaches them without levelling off.
        c.SetRadial(64, 64, 0, 92, {{0, Hex(0x0D0A1F, 0.55)}, {1, Hex(0x0D0A1F, 0.82)}});
        c.FillSource([](cairo_t* cr) { cairo_rectangle(cr, 0, 0, 128, 128); });
        out.WritePng("Images/Runner/Flow/Shade", c);
    }
    Backdrop(out);
    Swirl(out);
    ModeBadge(out, "Images/Runner/Flow/ModeRun", Hex(0xFF9A4D), Hex(0xE8413C), true);
    ModeBadge(out, "Images/Runner/Flow/ModeExplore", Hex(0x6FD86A), Hex(0x2F8F45), false);
}

} // namespace artgen
