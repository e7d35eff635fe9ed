/*
 * Paints the hint arrow and four tutorial pages, each on its own canvas that is written out as a
 * PNG once finished. A page starts with Stage, which covers the whole canvas, and then layers
 * props and the runner on top, so the order of calls decides what hides what. Positions are pixels
 * with y down, and GroundY is the horizon the props and the runner are placed against. Gradients
 * are set immediately before the fill that paints with them.
 */
#include "TipsArt.h"

#include "Canvas.h"
#include "OutputSet.h"
#include "Shapes.h"

#include <cmath>
#include <numbers>
#include <string>

namespace artgen {

namespace {

constexpr int PageW = 720;
constexpr int PageH = 405;
// Measured from the top, which leaves 105 pixels of meadow below the horizon.
constexpr double GroundY = 300;

// Scaling is about the origin and there is no offset, so the arrow sits in the top left corner
// unless the context is moved. The outline is symmetric about x = 64, with a head 108 wide and a
// shaft 44 wide before scaling.
void ArrowShape(cairo_t* cr, double s) {
    // Pointing up (towards the top of the picture), within a 128 x 128 box scaled by s.
    cairo_move_to(cr, 64 * s, 10 * s);
    cairo_line_to(cr, 118 * s, 66 * s);
    cairo_line_to(cr, 86 * s, 66 * s);
    cairo_line_to(cr, 86 * s, 118 * s);
    cairo_line_to(cr, 42 * s, 118 * s);
    cairo_line_to(cr, 42 * s, 66 * s);
    cairo_line_to(cr, 10 * s, 66 * s);
    cairo_close_path(cr);
}

void HintArrow(OutputSet& out) {
    Canvas c(128, 128);
    auto shape = [](cairo_t* cr) { ArrowShape(cr, 1.0); };
    c.Shadow(shape, 0, 3, 4, Black(0.3));
    // The gradient runs from the arrow's tip at y 10 to its foot at y 118, so both end colours are
    // reached within the shape.
    c.SetLinear(0, 10, 0, 118, {{0, Hex(0xFFF27A)}, {1, Hex(0x3DDC6A)}});
    c.FillSourceOutlined(shape, White(), 6);
    c.Gloss(shape, 10, 40, 0.4);
    out.WritePng("Images/Runner/HintArrow", c);
}

// A sky over a meadow, the stage of every page.
void Stage(Canvas& c, Rgba skyTop, Rgba skyBottom) {
    c.SetLinear(0, 0, 0, GroundY, {{0, skyTop}, {1, skyBottom}});
    // The sky is painted over the full page, and the meadow then covers everything from GroundY
    // down.
    c.FillSource([](cairo_t* cr) { cairo_rectangle(cr, 0, 0, PageW, PageH); });
    for (int i = 0; i < 3; ++i) {
        // Clouds land at (120, 60), (350, 90) and (580, 60); the middle one hangs lower.
        const double x = 120 + i * 230, y = 60 + (i % 2) * 30;
        c.Fill(
            [=](cairo_t* cr) {
                // The three circles share one fill, so the translucent white is laid down once.
                // Separate fills would show brighter patches where they overlap.
                Shapes::Circle(cr, x, y, 26);
                Shapes::Circle(cr, x + 30, y - 10, 32);
                Shapes::Circle(cr, x + 62, y, 24);
            },
            White(0.85));
    }
    c.SetLinear(0, GroundY, 0, PageH, {{0, Hex(0x7BD44E)}, {1, Hex(0x3E9A2E)}});
    c.FillSource([](cairo_t* cr) { cairo_rectangle(cr, 0, GroundY, PageW, PageH - GroundY); });
    // Covers the join of sky and meadow, two pixels to either side of GroundY.
    c.Stroke(
        [](cairo_t* cr) {
            cairo_move_to(cr, 0, GroundY);
            cairo_line_to(cr, PageW, GroundY);
        },
        Hex(0x2F7A22), 4);
}

// The runner seen from the side: a round head, a blue body, legs mid-stride.
void Runner(Canvas& c, double x, double feetY, double lean) {
    // Drawn before the body, whose lower edge at feetY - 36 hides the hip at feetY - 40 where the
    // legs meet.
    auto legs = [=](cairo_t* cr) {
        Shapes::Capsule(cr, {x, feetY - 40}, {x - 18 + lean, feetY - 4}, 7);
        Shapes::Capsule(cr, {x, feetY - 40}, {x + 20 + lean, feetY - 8}, 7);
    };
    c.FillOutlined(legs, Hex(0x34406B), Ink, 3);
    auto body = [=](cairo_t* cr) { Shapes::RoundedRect(cr, x - 18 + lean * 0.3, feetY - 84, 36, 48, 14); };
    c.SetLinear(0, feetY - 84, 0, feetY - 36, {{0, Hex(0x5BB8FF)}, {1, Hex(0x2B7BE0)}});
    c.FillSourceOutlined(body, Ink, 3);
    auto head = [=](cairo_t* cr) { Shapes::Circle(cr, x + lean * 0.5, feetY - 104, 20); };
    c.FillOutlined(head, Hex(0xFFD7A8), Ink, 3);
    // The eye sits 8 pixels right of the head's centre, which makes the runner face right.
    c.Fill([=](cairo_t* cr) { Shapes::Circle(cr, x + 8 + lean * 0.5, feetY - 108, 3.5); }, Ink);
}

void Joystick(Canvas& c, double cx, double cy, double r, double knobDx) {
    c.FillOutlined([=](cairo_t* cr) { Shapes::Circle(cr, cx, cy, r); }, Hex(0x1C2750, 0.55), White(0.9), 4);
    for (int i = 0; i < 4; ++i) {
        const double a = i * Pi / 2;
        // Arrowheads sit at 0.72 of the radius, pointing outwards: the tip is 10 pixels further
        // out and the base corners 9 pixels to either side. For r = 90 the right tip is 74.8
        // pixels from the centre.
        const double tx = cx + std::cos(a) * r * 0.72, ty = cy + std::sin(a) * r * 0.72;
        c.Fill(
            [=](cairo_t* cr) {
                cairo_move_to(cr, tx + std::cos(a) * 10, ty + std::sin(a) * 10);
                cairo_line_to(cr, tx + std::cos(a + Pi / 2) * 9, ty + std::sin(a + Pi / 2) * 9);
                cairo_line_to(cr, tx + std::cos(a - Pi / 2) * 9, ty + std::sin(a - Pi / 2) * 9);
                cairo_close_path(cr);
            },
            White(0.8));
    }
    // Drawn last so it lies over the arrowheads. With r = 90 and knobDx = 34 its edge reaches 74.5
    // pixels from the centre, hiding nearly the whole right arrowhead, towards which it is pushed.
    auto knob = [=](cairo_t* cr) { Shapes::Circle(cr, cx + knobDx, cy, r * 0.45); };
    c.Shadow(knob, 0, 3, 4, Black(0.35));
    c.SetLinear(0, cy - r * 0.45, 0, cy + r * 0.45, {{0, White()}, {1, Hex(0xCFE3FF)}});
    c.FillSourceOutlined(knob, Hex(0x2B7BE0), 4);
}

// The face colours are parameters but the outline is a fixed dark brown, chosen here and not by
// the caller.
void RoundButton(Canvas& c, double cx, double cy, double r, Rgba top, Rgba bottom) {
    auto disc = [=](cairo_t* cr) { Shapes::Circle(cr, cx, cy, r); };
    c.Shadow(disc, 0, 4, 5, Black(0.35));
    c.SetLinear(0, cy - r, 0, cy + r, {{0, top}, {1, bottom}});
    c.FillSourceOutlined(disc, Hex(0x7A3A00), 4);
    c.Gloss(disc, cy - r, r, 0.4);
}

void SpeedLines(Canvas& c, double x, double y) {
    for (int i = 0; i < 3; ++i)
        c.Stroke(
            [=](cairo_t* cr) {
                // Each line is 40 pixels long, and each one down starts 6 pixels further left. For
                // x 440 and y 210 the first runs from 420 to 380, behind a runner who faces right.
                cairo_move_to(cr, x - 20 - i * 6, y + i * 16);
                cairo_line_to(cr, x - 60 - i * 6, y + i * 16);
            },
            White(0.9), 5);
}

void SteerPage(OutputSet& out) {
    Canvas c(PageW, PageH);
    Stage(c, Hex(0x7EC8FF), Hex(0xCDEBFF));
    Joystick(c, 150, 250, 90, 34);
    Runner(c, 470, GroundY, 10);
    SpeedLines(c, 440, 210);
    // At scale 0.6 the arrow fills about 6 to 71 on both axes, left of the first cloud, which
    // begins at x 94.
    c.FillOutlined([](cairo_t* cr) { ArrowShape(cr, 0.6); }, Hex(0xFFF27A), Hex(0x7A5A00), 3);
    out.WritePng("Images/Runner/Tutorial/Steer", c);
}

void JumpPage(OutputSet& out) {
    Canvas c(PageW, PageH);
    Stage(c, Hex(0x8AD0FF), Hex(0xD6F0FF));
    // A gap of water in the meadow.
    c.SetLinear(0, GroundY, 0, PageH, {{0, Hex(0x4FB3FF)}, {1, Hex(0x1F6FD0)}});
    // Must follow Stage, since it repaints part of the meadow as water, from x 250 to 420.
    c.FillSource([](cairo_t* cr) { cairo_rectangle(cr, 250, GroundY, 170, PageH - GroundY); });
    c.Stroke(
        [](cairo_t* cr) {
            cairo_move_to(cr, 170, GroundY - 10);
            // The arc peaks at (335, 155), the middle of the gap. The runner is drawn afterwards
            // at x 335 and covers the line there.
            cairo_curve_to(cr, 250, 110, 420, 110, 500, GroundY - 10);
        },
        White(0.9), 4);
    Runner(c, 335, 200, 6);
    RoundButton(c, 620, 300, 62, Hex(0xFFC24A), Hex(0xF07A10));
    c.FillOutlined(
        [](cairo_t* cr) {
            // The up arrow is centred on the button's x of 620 with fixed coordinates, so it has
            // to be moved by hand if the button moves.
            cairo_move_to(cr, 620, 262);
            cairo_line_to(cr, 652, 300);
            cairo_line_to(cr, 634, 300);
            cairo_line_to(cr, 634, 332);
            cairo_line_to(cr, 606, 332);
            cairo_line_to(cr, 606, 300);
            cairo_line_to(cr, 588, 300);
            cairo_close_path(cr);
        },
        White(), Hex(0x7A3A00), 3);
    out.WritePng("Images/Runner/Tutorial/Jump", c);
}

void ItemsPage(OutputSet& out) {
    Canvas c(PageW, PageH);
    Stage(c, Hex(0xA58CFF), Hex(0xE2D8FF));
    // Top and bottom gradient colours, one row per slot, in the same order as the icon branches
    // below.
    const Rgba colours[4][2] = {{Hex(0xFF8A8A), Hex(0xC4142C)},
                                {Hex(0xFFE680), Hex(0xF2A100)},
                                {White(), Hex(0xBFE4FF)},
                                {Hex(0xCFF4FF), Hex(0x5BC0EB)}};
    for (int i = 0; i < 4; ++i) {
        // Slot centres at 120, 280, 440 and 600 are symmetric about the page's middle, with 36
        // pixels between neighbouring slots.
        const double x = 120 + i * 160, y = 190;
        auto slot = [=](cairo_t* cr) { Shapes::RoundedRect(cr, x - 62, y - 62, 124, 124, 24); };
        c.FillOutlined(slot, Hex(0x1C2750, 0.6), White(0.9), 4);
        auto icon = [=](cairo_t* cr) {
            if (i == 0) {
                Shapes::Circle(cr, x, y + 10, 30);
                // The neck ends at y - 10 while the circle begins at y - 20, so the two pieces
                // overlap and the bottle has no gap.
                Shapes::RoundedRect(cr, x - 10, y - 40, 20, 30, 5);
            } else if (i == 1) {
                Shapes::RoundedRect(cr, x - 22, y - 34, 44, 72, 12);
            } else if (i == 2) {
                Shapes::Ellipse(cr, x - 24, y, 24, 14);
                Shapes::Ellipse(cr, x + 24, y, 24, 14);
                Shapes::Circle(cr, x, y, 12);
            } else {
                // The outline passes through the centre twice, forming two triangles that meet at
                // a point.
                cairo_move_to(cr, x - 26, y - 38);
                cairo_line_to(cr, x + 26, y - 38);
                cairo_line_to(cr, x, y);
                cairo_line_to(cr, x + 26, y + 38);
                cairo_line_to(cr, x - 26, y + 38);
                cairo_line_to(cr, x, y);
                cairo_close_path(cr);
            }
        };
        c.SetLinear(0, y - 40, 0, y + 40, {{0, colours[i][0]}, {1, colours[i][1]}});
        c.FillSourceOutlined(icon, Ink, 3);
    }
    // Standing 60 pixels below the horizon puts the head at y 236 to 276, in the gap between the
    // second and third slots, which end at y 252.
    Runner(c, 360, GroundY + 60, 0);
    out.WritePng("Images/Runner/Tutorial/Items", c);
}

void GoalPage(OutputSet& out) {
    Canvas c(PageW, PageH);
    Stage(c, Hex(0xFFB36B), Hex(0xFFE7C2));
    for (int i = 0; i < 5; ++i) {
        // The sine bends the row into a shallow arch: y goes from 250 up to about 230 at the third
        // coin and back to about 251 at the fifth.
        const double x = 190 + i * 70, y = 250 - std::sin(i * 0.8) * 20;
        auto coin = [=](cairo_t* cr) { Shapes::Circle(cr, x, y, 18); };
        c.SetLinear(0, y - 18, 0, y + 18, {{0, Hex(0xFFE680)}, {1, Hex(0xF2A100)}});
        c.FillSourceOutlined(coin, Hex(0x8A5A00), 3);
    }
    // The exit portal: a glowing ring on two pillars.
    c.Fill([](cairo_t* cr) { Shapes::RoundedRect(cr, 560, 120, 22, 180, 6); }, Hex(0x8A6A4A));
    // Both pillars end at y 300, exactly on GroundY, and are symmetric about x = 630, the centre
    // of the ellipses.
    c.Fill([](cairo_t* cr) { Shapes::RoundedRect(cr, 678, 120, 22, 180, 6); }, Hex(0x8A6A4A));
    c.SetRadial(630, 200, 10, 70, {{0, White()}, {1, Hex(0x7B4DFF, 0.9)}});
    // The glow spans x 578 to 682 and laps 4 pixels over each pillar, so no sky shows between
    // them. It has to be drawn after the pillars.
    c.FillSource([](cairo_t* cr) { Shapes::Ellipse(cr, 630, 205, 52, 82); });
    c.Stroke([](cairo_t* cr) { Shapes::Ellipse(cr, 630, 205, 56, 86); }, Hex(0xFFE680), 6);
    Runner(c, 110, GroundY, 10);
    out.WritePng("Images/Runner/Tutorial/Goal", c);
}

} // namespace

// Each call creates and writes its own canvas, so the pictures do not depend on this order.
void TipsArt::Generate(OutputSet& out) {
    HintArrow(out);
    SteerPage(out);
    JumpPage(out);
    ItemsPage(out);
    GoalPage(out);
}

} // namespace artgen
