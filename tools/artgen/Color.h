// Colour arithmetic for the art generator: straight (not premultiplied) RGBA in 0..1.
#pragma once

#include <numbers>

#include <algorithm>
#include <cstdint>

namespace artgen {

struct Rgba {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;
};

// ---- construction ------------------------------------------------------------------------------
constexpr Rgba Hex(uint32_t rgb, double alpha = 1.0) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

constexpr Rgba White(double alpha = 1.0) {
    return {1.0, 1.0, 1.0, alpha};
}
constexpr Rgba Black(double alpha = 1.0) {
    return {0.0, 0.0, 0.0, alpha};
}

// ---- blending ----------------------------------------------------------------------------------
constexpr Rgba Mix(Rgba from, Rgba to, double t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

constexpr Rgba Lighten(Rgba c, double t) {
    return Mix(c, White(c.a), t);
}
constexpr Rgba Darken(Rgba c, double t) {
    return Mix(c, Black(c.a), t);
}
constexpr Rgba WithAlpha(Rgba c, double alpha) {
    return {c.r, c.g, c.b, alpha};
}

// Perceived brightness (Rec. 709 weights); decides whether a symbol is drawn light or dark.
constexpr double Luminance(Rgba c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

// Richer shading than a plain mix towards black: dark tones of saturated colours keep their hue
// instead of turning muddy grey.
inline Rgba Shade(Rgba c, double t) {
    Rgba d = Darken(c, t);
    double m = std::max({d.r, d.g, d.b});
    double boost = 1.0 + 0.35 * t;
    auto push = [&](double v) { return std::clamp(m - (m - v) * boost, 0.0, 1.0); };
    return {push(d.r), push(d.g), push(d.b), c.a};
}

inline constexpr double Pi = std::numbers::pi;
inline constexpr Rgba Ink = Hex(0x2E2360); // outline colour shared by the white icons

} // namespace artgen
