/*
 * Draws the interface sprites: buttons, panels, counters, bars, toggles and slider parts.
 * UiArt::Generate gives each sprite a canvas of its own, lets a drawing function paint it and
 * writes the PNG, adding border widths for the sprites meant to be stretched. The drawing
 * functions work from back to front: drop shadow, fill, inner shadows, outline, gloss. Most sizes
 * derive from the canvas or the given dimensions, while the borders in Generate are fixed numbers
 * that must be kept in step with the corner radii.
 */
#include "UiArt.h"

#include "Canvas.h"
#include "OutputSet.h"
#include "Shapes.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

// The order is left, bottom, right, top, with bottom before top. Each border should cover the
// margin plus the corner radius, or the rounded corner gets stretched with the middle.
SpriteMeta Sliced(int left, int bottom, int right, int top) {
    SpriteMeta meta;
    meta.border = {left, bottom, right, top};
    return meta;
}

void DrawRoundButton(Canvas& c, double size, const ButtonStyle& style) {
    // The centre is raised by 2% of the size to balance the lip below. For size 112 this gives r
    // 47.04, cy 53.76 and a lip of 6.72.
    double r = size * 0.42, cx = size / 2, cy = size / 2 - size * 0.02;
    double lip = size * 0.06;
    auto whole = [=](cairo_t* cr) { Shapes::Circle(cr, cx, cy + lip * 0.5, r); };
    c.Shadow(whole, 0, size * 0.04, static_cast<int>(size * 0.06), Black(0.35));
    // A square of side 2r with corner radius r is a circle, the same one as the shadow's. Moving
    // it down by half the lip leaves the face, which is shorter by the lip, centred on cy.
    UiArt::DrawButtonBody(c, cx - r, cy - r + lip * 0.5, 2 * r, 2 * r, r, lip, style);
}

// A white glyph with a coloured outline, as used on every round button.
void Glyph(Canvas& c, const Canvas::PathFn& path, Rgba outline, double width) {
    c.Shadow(path, 0, width * 0.6, static_cast<int>(width), WithAlpha(outline, 0.6));
    c.FillOutlined(path, White(), outline, width);
}

void DrawPanel(Canvas& c) {
    double w = c.Width(), h = c.Height();
    // The frame leaves 12 pixels above and 20 below, the larger margin giving the downward shadow
    // room.
    auto frame = [=](cairo_t* cr) { Shapes::RoundedRect(cr, 16, 12, w - 32, h - 32, 48); };
    // Inset 14 pixels from the frame at the sides and top and 16 at the bottom, which makes the
    // lower edge slightly heavier. It is painted after the frame is finished and covers its
    // middle.
    auto body = [=](cairo_t* cr) { Shapes::RoundedRect(cr, 30, 26, w - 60, h - 62, 36); };
    c.Shadow(frame, 0, 8, 16, Black(0.4));
    c.SetLinear(0, 12, 0, h - 20, {{0, Hex(0x9A7CF6)}, {1, Hex(0x5A3CC4)}});
    c.FillSource(frame);
    // The pair of inner shadows acts as a bevel: white shifted down lights the top edge, and dark
    // shifted up shades the bottom one.
    c.InnerShadow(frame, 0, 3, 3, White(0.5));
    c.InnerShadow(frame, 0, -4, 6, Hex(0x2A1670, 0.6));
    c.Stroke(frame, Hex(0x33207E), 3);
    c.SetLinear(0, 26, 0, h - 36, {{0, Hex(0xFFFBF3)}, {1, Hex(0xF5E4CB)}});
    c.FillSource(body);
    c.InnerShadow(body, 0, 5, 8, Hex(0x4A2F9C, 0.35));
    c.Stroke(body, Hex(0x3E2896, 0.55), 2);
}

void DrawPanelInset(Canvas& c) {
    double w = c.Width(), h = c.Height();
    auto body = [=](cairo_t* cr) { Shapes::RoundedRect(cr, 4, 4, w - 8, h - 8, 24); };
    c.Fill(body, Hex(0xEAD6B8));
    c.InnerShadow(body, 0, 4, 6, Hex(0x7A5326, 0.35));
    c.InnerShadow(body, 0, -2, 3, White(0.6));
}

void DrawCoinCounter(Canvas& c) {
    double w = c.Width(), h = c.Height();
    // A radius of half the height gives fully round ends. On the 96-pixel-high canvas it is 42, so
    // with the margin of 6 each end takes 48 pixels, the side border used in Generate.
    auto pill = [=](cairo_t* cr) { Shapes::RoundedRect(cr, 6, 6, w - 12, h - 12, (h - 12) / 2); };
    c.Fill(pill, Hex(0x1E1442, 0.6));
    c.InnerShadow(pill, 0, 4, 6, Black(0.45));
    c.Stroke(pill, White(0.3), 3);
}

void DrawBadge(Canvas& c) {
    // Sizes come from the width alone, so the canvas is expected to be square. The gradient stops
    // at 0.1 and 0.9 match the circle's top and bottom, 0.5 minus and plus 0.4.
    double s = c.Width();
    auto dot = [=](cairo_t* cr) { Shapes::Circle(cr, s / 2, s / 2, s * 0.4); };
    c.Shadow(dot, 0, s * 0.04, static_cast<int>(s * 0.06), Black(0.35));
    c.SetLinear(0, s * 0.1, 0, s * 0.9, {{0, Hex(0xFF6B6B)}, {1, Hex(0xE02424)}});
    c.FillSource(dot);
    c.Stroke(dot, White(), s * 0.06);
    c.Gloss(dot, s * 0.12, s * 0.35, 0.5);
}

void DrawLoadingFrame(Canvas& c) {
    double w = c.Width(), h = c.Height();
    // On the 80-pixel-high canvas the radius is 36; with the margin of 4 that makes the 40-pixel
    // side borders in Generate.
    auto pill = [=](cairo_t* cr) { Shapes::RoundedRect(cr, 4, 4, w - 8, h - 8, (h - 8) / 2); };
    c.Shadow(pill, 0, 3, 5, Black(0.3));
    c.Fill(pill, Hex(0x2A1D5C, 0.88));
    c.InnerShadow(pill, 0, 5, 6, Black(0.55));
    c.Stroke(pill, White(0.55), 3);
}

void DrawLoadingFill(Canvas& c) {
    double w = c.Width(), h = c.Height();
    // Unlike the frame, the pill fills its canvas to the edges, with no margin and no drop shadow.
    // Its canvas is 24 pixels smaller than the frame's on both axes.
    auto pill = [=](cairo_t* cr) { Shapes::RoundedRect(cr, 0, 0, w, h, h / 2); };
    c.SetLinear(0, 0, 0, h, {{0, Hex(0xC8F76A)}, {0.5, Hex(0x7FD936)}, {1, Hex(0x4BB323)}});
    c.FillSource(pill);
    // Diagonal stripes, the classic "working" look; they also survive horizontal cutting.
    cairo_save(c.Cr());
    // Clears leftover path pieces, which would otherwise become part of the clip. cairo_clip then
    // consumes the pill's path, so the stripes start from an empty one.
    cairo_new_path(c.Cr());
    pill(c.Cr());
    cairo_clip(c.Cr());
    // Stripes are 0.45h wide and repeat every 0.9h: 25.2 and 50.4 pixels at h = 56. Starting at -h
    // covers the left end in spite of the slant.
    for (double x = -h; x < w + h; x += h * 0.9) {
        cairo_move_to(c.Cr(), x, h);
        cairo_line_to(c.Cr(), x + h * 0.45, h);
        cairo_line_to(c.Cr(), x + h * 0.9, 0);
        cairo_line_to(c.Cr(), x + h * 0.45, 0);
        cairo_close_path(c.Cr());
    }
    c.SetColor(White(0.16));
    cairo_fill(c.Cr());
    // Removes the clip again, so the gloss and inner shadow below are not confined by it.
    cairo_restore(c.Cr());
    c.Gloss([=](cairo_t* cr) { Shapes::RoundedRect(cr, h * 0.3, h * 0.1, w - h * 0.6, h * 0.38, h * 0.19); },
            h * 0.1, h * 0.38, 0.7);
    c.InnerShadow(pill, 0, -3, 4, Hex(0x2E7A12, 0.5));
}

void DrawToggle(Canvas& c, bool on) {
    double w = c.Width(), h = c.Height();
    auto pill = [=](cairo_t* cr) { Shapes::RoundedRect(cr, 4, 4, w - 8, h - 8, (h - 8) / 2); };
    Rgba top = on ? Hex(0x5FD43A) : Hex(0xB5BCC8);
    Rgba bottom = on ? Hex(0x3BAE22) : Hex(0x8D96A4);
    // The darker colour goes at the top, the reverse of the raised buttons, so the track looks
    // sunken.
    c.SetLinear(0, 4, 0, h - 4, {{0, bottom}, {1, top}});
    c.FillSource(pill);
    c.InnerShadow(pill, 0, 4, 6, Black(0.35));
    c.Stroke(pill, Shade(bottom, 0.45), 2.5);
    double kr = (h - 8) / 2 - 5;
    // The knob keeps 5 pixels from the pill's edge on its side. At 160 by 80 its radius is 31, and
    // its centre is at x 120 when on and 40 when off.
    double kx = on ? w - 4 - 5 - kr : 4 + 5 + kr;
    auto knob = [=](cairo_t* cr) { Shapes::Circle(cr, kx, h / 2, kr); };
    c.Shadow(knob, 0, 3, 5, Black(0.4));
    c.SetLinear(0, h / 2 - kr, 0, h / 2 + kr, {{0, White()}, {1, Hex(0xDDE2EA)}});
    c.FillSource(knob);
    c.Stroke(knob, Hex(0x8A93A3, 0.8), 1.5);
}

void DrawSliderTrack(Canvas& c, bool fill) {
    double w = c.Width(), h = c.Height();
    // Track and fill share this outline, so the two sprites match in shape when laid over each
    // other.
    auto pill = [=](cairo_t* cr) { Shapes::RoundedRect(cr, 2, 2, w - 4, h - 4, (h - 4) / 2); };
    if (fill) {
        c.SetLinear(0, 2, 0, h - 2, {{0, Hex(0xFFD45A)}, {1, Hex(0xFF9620)}});
        c.FillSource(pill);
        c.Gloss([=](cairo_t* cr) { Shapes::RoundedRect(cr, 8, 4, w - 16, h * 0.4, h * 0.2); }, 4, h * 0.4,
                0.6);
        c.Stroke(pill, Hex(0xB9620C), 2);
    } else {
        c.Fill(pill, Hex(0x3A2A74, 0.55));
        c.InnerShadow(pill, 0, 3, 4, Black(0.5));
        c.Stroke(pill, White(0.35), 2);
    }
}

void DrawSliderHandle(Canvas& c) {
    double s = c.Width();
    // The knob sits 2 pixels above the middle, leaving more room below for its shadow. The dot
    // drawn at the end uses the same offset and has to move with it.
    auto knob = [=](cairo_t* cr) { Shapes::Circle(cr, s / 2, s / 2 - 2, s * 0.4); };
    c.Shadow(knob, 0, 3, 5, Black(0.4));
    c.SetLinear(0, s * 0.1, 0, s * 0.9, {{0, White()}, {1, Hex(0xD8DEE8)}});
    c.FillSource(knob);
    c.Stroke(knob, Hex(0x5A4AA0), 3);
    c.Fill([=](cairo_t* cr) { Shapes::Circle(cr, s / 2, s / 2 - 2, s * 0.14); }, Hex(0xFF9E2A));
}

} // namespace

// This preset and the ones below list their four colours from lightest to darkest.
ButtonStyle UiArt::Green() {
    return {Hex(0x93EE52), Hex(0x3FBF2B), Hex(0x2A901E), Hex(0x1B6614)};
}
ButtonStyle UiArt::Orange() {
    return {Hex(0xFFE35E), Hex(0xFFA21E), Hex(0xD8700E), Hex(0x9A4C08)};
}
ButtonStyle UiArt::Blue() {
    return {Hex(0x74D4FF), Hex(0x2F8BF0), Hex(0x1E61C0), Hex(0x15468E)};
}
ButtonStyle UiArt::Grey() {
    return {Hex(0xE6E9EE), Hex(0xAAB2BE), Hex(0x7F8896), Hex(0x5A6270)};
}
ButtonStyle UiArt::Red() {
    return {Hex(0xFF8A7A), Hex(0xF03A3A), Hex(0xB81F2B), Hex(0x7E1220)};
}

// Paints the full shape in the lip colour and then a face shorter by the lip, so a darker strip
// stays visible along the bottom. It draws no drop shadow; callers add theirs first, because
// anything drawn later would land on top of the button.
void UiArt::DrawButtonBody(Canvas& c, double x, double y, double w, double h, double radius, double lip,
                           const ButtonStyle& style) {
    auto whole = [=](cairo_t* cr) { Shapes::RoundedRect(cr, x, y, w, h, radius); };
    auto face = [=](cairo_t* cr) { Shapes::RoundedRect(cr, x, y, w, h - lip, radius); };
    // Scales with the height but never drops below 2 pixels, which applies to buttons less than 80
    // high.
    double outline = std::max(2.0, h * 0.025);
    c.FillOutlined(whole, style.lip, style.outline, outline);
    c.SetLinear(0, y, 0, y + h - lip, {{0, style.top}, {1, style.bottom}});
    c.FillSource(face);
    // Adding 1 after the cast keeps the blur at one pixel or more on small buttons, where the
    // product would be cut to 0.
    c.InnerShadow(face, 0, h * 0.03, static_cast<int>(h * 0.03) + 1, White(0.55));
    c.InnerShadow(face, 0, -h * 0.04, static_cast<int>(h * 0.06) + 1, WithAlpha(style.lip, 0.6));
    // For the 240 by 106 button with lip 12, the gloss starts at about (22.8, 15.4) and is 37.6
    // high. Its radius is capped at half that height, 18.8, as the button's own 40 would not fit.
    double gx = x + std::min(w, h) * 0.14, gy = y + h * 0.07;
    double gh = (h - lip) * 0.4;
    auto gloss = [=](cairo_t* cr) {
        Shapes::RoundedRect(cr, gx, gy, w - 2 * (gx - x), gh, std::min(radius, gh / 2));
    };
    c.Gloss(gloss, gy, gh, 0.55);
}

// Every measure is a fraction of r, so the coin keeps its proportions at any size. The face at
// 0.78r leaves a rim around it.
void UiArt::DrawCoin(Canvas& c, double cx, double cy, double r) {
    auto rim = [=](cairo_t* cr) { Shapes::Circle(cr, cx, cy, r); };
    auto face = [=](cairo_t* cr) { Shapes::Circle(cr, cx, cy, r * 0.78); };
    c.Shadow(rim, 0, r * 0.08, static_cast<int>(r * 0.12), Black(0.35));
    c.SetLinear(0, cy - r, 0, cy + r, {{0, Hex(0xFFDD4A)}, {1, Hex(0xE88600)}});
    c.FillSource(rim);
    c.Stroke(rim, Hex(0xA15500), r * 0.06);
    c.SetLinear(0, cy - r, 0, cy + r, {{0, Hex(0xFFF09A)}, {1, Hex(0xFFBE17)}});
    c.FillSource(face);
    c.InnerShadow(face, 0, r * 0.06, static_cast<int>(r * 0.08) + 1, Hex(0xB86A00, 0.6));
    auto star = [=](cairo_t* cr) { Shapes::Star(cr, cx, cy + r * 0.02, r * 0.46, r * 0.21, 5, 0, r * 0.04); };
    auto starLow = [=](cairo_t* cr) {
        Shapes::Star(cr, cx, cy + r * 0.06, r * 0.46, r * 0.21, 5, 0, r * 0.04);
    };
    // The pale copy sits 0.04r lower and must be painted first: the darker star then covers all
    // but its lower edges, which makes the star look embossed. At r = 56 that shift is 2.24
    // pixels.
    c.Fill(starLow, Hex(0xFFF7C8, 0.9));
    c.Fill(star, Hex(0xF29A00));
    // Shine on the upper left.
    c.Gloss(rim, cy - r, r * 0.9, 0.45);
    c.Fill([=](cairo_t* cr) { Shapes::Ellipse(cr, cx - r * 0.45, cy - r * 0.48, r * 0.12, r * 0.08); },
           White(0.9));
}

void UiArt::Generate(OutputSet& out) {
    struct Named {
        const char* path;
        ButtonStyle style;
    };
    for (const Named& b :
         {Named{"Images/UI/Button_Green", Green()}, Named{"Images/UI/Button_Orange", Orange()},
          Named{"Images/UI/Button_Blue", Blue()}, Named{"Images/UI/Button_Grey", Grey()}}) {
        Canvas c(256, 128);
        // Lies 4 pixels lower than the body drawn below, with the same size and radius, so the
        // shadow shows mainly underneath.
        auto whole = [](cairo_t* cr) { Shapes::RoundedRect(cr, 8, 12, 240, 106, 40); };
        c.Shadow(whole, 0, 4, 8, Black(0.35));
        DrawButtonBody(c, 8, 8, 240, 106, 40, 12, b.style);
        // The side border of 56 covers the margin of 8 plus the radius of 40. At the top 8 + 40 =
        // 48, and at the bottom 14 + 40 = 54 fits within 56.
        out.WritePng(b.path, c, Sliced(56, 56, 56, 48));
    }
    {
        Canvas c(112, 112);
        DrawRoundButton(c, 112, Red());
        auto cross = [](cairo_t* cr) {
            // The strokes cross at (56, 54), almost on the button face's centre at y 53.76.
            Shapes::Capsule(cr, {40, 38}, {72, 70}, 8);
            Shapes::Capsule(cr, {40, 70}, {72, 38}, 8);
        };
        // The outline colour comes from the same preset as the button, so both have to be changed
        // together.
        Glyph(c, cross, Red().outline, 3);
        out.WritePng("Images/UI/Button_Close", c);
    }
    {
        Canvas c(96, 96);
        DrawRoundButton(c, 96, Green());
        auto plus = [](cairo_t* cr) {
            Shapes::Capsule(cr, {30, 44}, {66, 44}, 7.5);
            Shapes::Capsule(cr, {48, 26}, {48, 62}, 7.5);
        };
        Glyph(c, plus, Green().outline, 3);
        out.WritePng("Images/UI/Button_Plus", c);
    }
    {
        Canvas c(192, 192);
        auto whole = [](cairo_t* cr) { Shapes::RoundedRect(cr, 12, 16, 168, 164, 44); };
        c.Shadow(whole, 0, 5, 10, Black(0.35));
        DrawButtonBody(c, 12, 10, 168, 164, 44, 14,
                       {Hex(0xFFFFFF), Hex(0xD5E7FF), Hex(0x7FA6E8), Hex(0x3E5FA8)});
        out.WritePng("Images/UI/BoosterButton", c);
    }
    {
        Canvas c(128, 128);
        DrawCoin(c, 64, 62, 56);
        out.WritePng("Images/UI/Coin", c);
    }
    {
        Canvas c(256, 96);
        DrawCoinCounter(c);
        out.WritePng("Images/UI/CoinCounter", c, Sliced(48, 40, 48, 40));
    }
    {
        Canvas c(256, 256);
        DrawPanel(c);
        // The frame's corner ends 16 + 48 = 64 pixels in from the side and the inner body's 30 +
        // 36 = 66, both within the 76-pixel border.
        out.WritePng("Images/UI/Panel", c, Sliced(76, 76, 76, 72));
    }
    {
        Canvas c(128, 128);
        DrawPanelInset(c);
        // Margin 4 plus radius 24 is 28, which leaves 8 pixels of the border to take in the inner
        // shadow.
        out.WritePng("Images/UI/PanelInset", c, Sliced(36, 36, 36, 36));
    }
    {
        Canvas c(64, 64);
        DrawBadge(c);
        out.WritePng("Images/UI/Badge", c);
    }
    {
        Canvas c(640, 80);
        DrawLoadingFrame(c);
        out.WritePng("Images/UI/LoadingBarFrame", c, Sliced(40, 36, 40, 36));
    }
    {
        Canvas c(616, 56);
        DrawLoadingFill(c);
        out.WritePng("Images/UI/LoadingBarFill", c);
    }
    for (bool on : {true, false}) {
        Canvas c(160, 80);
        DrawToggle(c, on);
        out.WritePng(on ? "Images/UI/Toggle_On" : "Images/UI/Toggle_Off", c);
    }
    {
        Canvas c(256, 40);
        DrawSliderTrack(c, false);
        // The pill's radius is 18 and its margin 2, giving side borders of 20. Top and bottom
        // borders of 18 leave just 4 of the 40 rows between them.
        out.WritePng("Images/UI/Slider_Track", c, Sliced(20, 18, 20, 18));
    }
    {
        Canvas c(256, 40);
        DrawSliderTrack(c, true);
        out.WritePng("Images/UI/Slider_Fill", c, Sliced(20, 18, 20, 18));
    }
    {
        Canvas c(72, 72);
        DrawSliderHandle(c);
        out.WritePng("Images/UI/Slider_Handle", c);
    }
    {
        Canvas c(4, 4);
        c.SetColor(White());
        // Paints the whole surface with the current colour, so no path is needed.
        cairo_paint(c.Cr());
        out.WritePng("UI/White", c);
    }
    {
        Canvas c(64, 64);
        c.SetColor(Hex(0xFF00FF));
        cairo_paint(c.Cr());
        out.WritePng("Images/Placeholder", c);
    }
}

} // namespace artgen
