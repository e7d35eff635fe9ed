/*
 * Turns a short string into centre lines on a cairo path, using a built-in table of strokes for a
 * handful of characters. AddText walks the string, and for each character places a Pen, which maps
 * glyph units to pixels, and hands it to Glyph, which adds the strokes and returns the width.
 * Measure makes the same walk without a Pen, so it needs no cairo context. Nothing is stroked
 * here; that is left to the caller.
 */
#include "Lettering.h"

#include "Color.h"

#include <initializer_list>
#include <numbers>

namespace artgen {

namespace {

constexpr double Spacing = 0.2; // gap between glyphs, in capital heights

// Glyph space: x from 0, y from 0 at the capital line to 1 at the baseline; the lower-case bowl sits
// between 0.4 and 1.0.
class Pen {
public:
    // The y passed in is the baseline, and subtracting size moves the origin up to the capital
    // line. With y = 100 and size = 40 the origin is 60, so glyph y 0 lands at 60 and glyph y 1 at
    // 100.
    Pen(cairo_t* cr, double x, double y, double size) : _cr(cr), _x(x), _y(y - size), _s(size) {}

    void Line(double x0, double y0, double x1, double y1) const {
        cairo_new_sub_path(_cr);
        cairo_move_to(_cr, X(x0), Y(y0));
        cairo_line_to(_cr, X(x1), Y(y1));
    }
    void Arc(double cx, double cy, double r, double a0, double a1, bool negative = false) const {
        // Without a new sub-path cairo would join the current point to the start of the arc with a
        // straight line.
        cairo_new_sub_path(_cr);
        if (negative) {
            cairo_arc_negative(_cr, X(cx), Y(cy), r * _s, a0, a1);
        } else {
            cairo_arc(_cr, X(cx), Y(cy), r * _s, a0, a1);
        }
    }
    void Curve(double x0, double y0, std::initializer_list<double> rest) const {
        cairo_new_sub_path(_cr);
        cairo_move_to(_cr, X(x0), Y(y0));
        const double* p = rest.begin();
        // Each group of six numbers is two control points and an end point, and the next group
        // continues from that end. A trailing group shorter than six is ignored.
        for (size_t i = 0; i + 6 <= rest.size(); i += 6) {
            cairo_curve_to(_cr, X(p[i]), Y(p[i + 1]), X(p[i + 2]), Y(p[i + 3]), X(p[i + 4]), Y(p[i + 5]));
        }
    }

private:
    double X(double gx) const { return _x + gx * _s; }
    double Y(double gy) const { return _y + gy * _s; }

    cairo_t* _cr;
    double _x;
    double _y;
    double _s;
};

// Draws one glyph when `pen` is given; returns its width in glyph units either way.
double Glyph(char ch, const Pen* pen) {
    switch (ch) {
    case 'T':
        if (pen) {
            pen->Line(0, 0, 0.72, 0);
            pen->Line(0.36, 0, 0.36, 1);
        }
        return 0.72;
    case 'e':
        if (pen) {
            pen->Line(0.02, 0.7, 0.6, 0.7);
            // Running backwards from angle 0, the arc leaves the bar's right end, passes over the
            // top and round the left, and stops at the lower right, leaving the letter open there.
            pen->Arc(0.31, 0.7, 0.29, 0, -1.72 * Pi, true);
        }
        return 0.62;
    case 's':
        if (pen) {
            pen->Curve(0.5, 0.5,
                       {0.44, 0.4, 0.08, 0.38, 0.07, 0.56, 0.06, 0.72, 0.52, 0.66, 0.52, 0.84, 0.52, 1.02,
                        0.12, 1.04, 0.02, 0.9});
        }
        return 0.54;
    case 'a':
        if (pen) {
            pen->Arc(0.29, 0.71, 0.29, 0, 2 * Pi);
            pen->Line(0.58, 0.44, 0.58, 1);
        }
        return 0.6;
    case 'r':
        if (pen) {
            pen->Line(0.04, 0.44, 0.04, 1);
            pen->Arc(0.3, 0.7, 0.26, Pi, 1.62 * Pi);
        }
        return 0.46;
    case 'y':
        if (pen) {
            pen->Line(0.0, 0.44, 0.3, 0.98);
            pen->Curve(0.6, 0.44, {0.5, 0.75, 0.38, 1.1, 0.26, 1.26, 0.2, 1.34, 0.12, 1.36, 0.04, 1.34});
        }
        return 0.6;
    case '1':
        if (pen) {
            pen->Line(0.08, 0.2, 0.32, 0);
            pen->Line(0.32, 0, 0.32, 1);
        }
        return 0.4;
    case '2':
        if (pen) {
            pen->Curve(0.04, 0.26, {0.06, 0.06, 0.26, -0.02, 0.36, 0.0, 0.62, 0.04, 0.7, 0.3, 0.5, 0.5});
            pen->Line(0.5, 0.5, 0.04, 1);
            pen->Line(0.04, 1, 0.68, 1);
        }
        return 0.7;
    case '6':
        if (pen) {
            pen->Arc(0.34, 0.68, 0.31, 0, 2 * Pi);
            pen->Curve(0.56, 0.04, {0.3, -0.06, 0.04, 0.2, 0.03, 0.66});
        }
        return 0.66;
    case '8':
        if (pen) {
            pen->Arc(0.34, 0.25, 0.24, 0, 2 * Pi);
            pen->Arc(0.34, 0.72, 0.29, 0, 2 * Pi);
        }
        return 0.68;
    case '+':
        if (pen) {
            pen->Line(0.04, 0.6, 0.56, 0.6);
            pen->Line(0.3, 0.34, 0.3, 0.86);
        }
        return 0.6;
    case ' ':
        return 0.3;
    default:
        // Negative means no glyph; a space has a real width, so callers can tell the two apart.
        return -1.0;
    }
}

} // namespace

double Lettering::AddText(cairo_t* cr, std::string_view text, double x, double y, double size) {
    double start = x;
    bool first = true;
    for (char ch : text) {
        // The gap must be added before the Pen is placed, and a character that will be skipped
        // must not add one.
        if (!first && Glyph(ch, nullptr) >= 0) {
            x += Spacing * size;
        }
        Pen pen(cr, x, y, size);
        double width = Glyph(ch, &pen);
        if (width < 0) {
            continue;
        }
        x += width * size;
        first = false;
    }
    return x - start;
}

// Has to keep the same spacing rules as AddText, or the two widths would disagree. For "12" at
// size 100 both give 40 + 20 + 70 = 130.
double Lettering::Measure(std::string_view text, double size) {
    double x = 0;
    bool first = true;
    for (char ch : text) {
        double width = Glyph(ch, nullptr);
        if (width < 0) {
            continue;
        }
        if (!first) {
            x += Spacing * size;
        }
        x += width * size;
        first = false;
    }
    return x;
}

} // namespace artgen
