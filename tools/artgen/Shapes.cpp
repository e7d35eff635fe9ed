/*
 * Turns shape measurements into Cairo paths, leaving fill and stroke to the caller. Path builders
 * open a new sub-path first, so several shapes can share one path without a line joining them.
 * Star computes its corners and hands them to RoundedPolygon, which uses SignedArea to bring them
 * into the common winding direction; RegularPolygon returns points without touching a context.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace artgen {

namespace {

// Returns twice the area by the shoelace sum, as callers need just the sign. Positive means
// clockwise on screen, where y grows downwards: the square (0,0), (1,0), (1,1), (0,1) gives 2.
double SignedArea(const std::vector<Point>& p) {
    double sum = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

} // namespace

void Shapes::RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // The radius is cut to half the shorter side: a 100 by 20 box with radius 30 gets 10.
    double r = std::max(0.0, std::min({radius, w * 0.5, h * 0.5}));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -Pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, Pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, Pi / 2, Pi);
    cairo_arc(cr, x + r, y + r, r, Pi, 1.5 * Pi);
    cairo_close_path(cr);
}

void Shapes::Circle(cairo_t* cr, double cx, double cy, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * Pi);
    cairo_close_path(cr);
}

void Shapes::Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Scales a unit circle. Both radii must be non-zero, since a zero scale puts the Cairo context
    // into an error state.
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void Shapes::Ring(cairo_t* cr, double cx, double cy, double outer, double inner) {
    Circle(cr, cx, cy, outer);
    cairo_new_sub_path(cr);
    // Running backwards cancels the outer circle's winding count, which leaves the hole unfilled.
    cairo_arc_negative(cr, cx, cy, inner, 2 * Pi, 0);
    cairo_close_path(cr);
}

void Shapes::Capsule(cairo_t* cr, Point a, Point b, double radius) {
    double angle = std::atan2(b.y - a.y, b.x - a.x);
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.x, b.y, radius, angle - Pi / 2, angle + Pi / 2);
    cairo_arc(cr, a.x, a.y, radius, angle + Pi / 2, angle + 1.5 * Pi);
    cairo_close_path(cr);
}

void Shapes::RoundedPolygon(cairo_t* cr, std::vector<Point> points, double radius) {
    if (points.size() < 3) {
        return;
    }
    if (SignedArea(points) < 0) {
        std::reverse(points.begin(), points.end());
    }
    size_t n = points.size();
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < n; ++i) {
        const Point& prev = points[(i + n - 1) % n];
        const Point& p = points[i];
        const Point& next = points[(i + 1) % n];
        double l1 = std::hypot(prev.x - p.x, prev.y - p.y);
        double l2 = std::hypot(next.x - p.x, next.y - p.y);
        // Never eat more than just under half of either edge, or neighbouring corners would cross.
        double d = std::min({radius, l1 * 0.45, l2 * 0.45});
        // The fillet starts and ends d away from the corner: edges of 10 with radius 8 give 4.5.
        // Neighbouring points must differ, as their distance is a divisor.
        Point t1{p.x + (prev.x - p.x) / l1 * d, p.y + (prev.y - p.y) / l1 * d};
        Point t2{p.x + (next.x - p.x) / l2 * d, p.y + (next.y - p.y) / l2 * d};
        if (i == 0) {
            cairo_move_to(cr, t1.x, t1.y);
        } else {
            cairo_line_to(cr, t1.x, t1.y);
        }
        // Control points pulled towards the corner give a round-looking fillet at any angle.
        constexpr double k = 0.55;
        cairo_curve_to(cr, t1.x + (p.x - t1.x) * k, t1.y + (p.y - t1.y) * k, t2.x + (p.x - t2.x) * k,
                       t2.y + (p.y - t2.y) * k, t2.x, t2.y);
    }
    cairo_close_path(cr);
}

std::vector<Point> Shapes::RegularPolygon(double cx, double cy, double radius, int count, double rotation) {
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
        double a = rotation + 2 * Pi * i / count - Pi / 2;
        points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return points;
}

void Shapes::Star(cairo_t* cr, double cx, double cy, double outer, double inner, int count, double rotation,
                  double cornerRadius) {
    std::vector<Point> points;
    // Outer and inner corners alternate, so 4 points give 8 corners 45 degrees apart.
    for (int i = 0; i < count * 2; ++i) {
        double r = (i % 2 == 0) ? outer : inner;
        double a = rotation + Pi * i / count - Pi / 2;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    RoundedPolygon(cr, std::move(points), cornerRadius);
}

} // namespace artgen
