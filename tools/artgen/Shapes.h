// Path builders shared by every painter. Each adds closed sub-paths to the context and paints
// nothing. Outer outlines run in Cairo's positive arc direction, so overlapping shapes merge under
// the default (winding) fill rule; a hole is made by the reverse direction (see Ring).
#pragma once

#include <cairo.h>

#include <vector>

namespace artgen {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

class Shapes {
public:
    static void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
    static void Circle(cairo_t* cr, double cx, double cy, double radius);
    static void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
    // A circle with a hole, the hole wound the other way.
    static void Ring(cairo_t* cr, double cx, double cy, double outer, double inner);
    // A thick line with round ends from a to b, `radius` being half its thickness.
    static void Capsule(cairo_t* cr, Point a, Point b, double radius);
    // A polygon whose corners are rounded by about `radius`; either winding order is accepted.
    static void RoundedPolygon(cairo_t* cr, std::vector<Point> points, double radius);
    // A star of `count` points between radii `inner` and `outer`, first point at `rotation` radians
    // (0 points up).
    static void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int count,
                     double rotation, double cornerRadius);
    static std::vector<Point> RegularPolygon(double cx, double cy, double radius, int count, double rotation);
};

} // namespace artgen
