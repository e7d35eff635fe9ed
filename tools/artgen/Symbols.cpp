/*
 * Builds the outlines of the block symbols as cairo paths. Symbols::Path picks a shape from the
 * enum value and either calls a Shapes helper directly or one of the local functions, which
 * combine curves, arcs and helper shapes. No colour, fill or stroke is set here, so painting is
 * left to the caller, as is the transform. Shapes made of several pieces rely on those pieces
 * overlapping to read as one silhouette.
 */
#include "Symbols.h"

#include "Shapes.h"

#include <cmath>
#include <numbers>

namespace artgen {

namespace {

// Two mirrored curves run from the tip down to the ends of a half circle. With y down, the arc
// from 0 to Pi passes through the bottom, at 0.28 + 0.66 = 0.94.
void Drop(cairo_t* cr) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0, -1.0);
    cairo_curve_to(cr, 0.22, -0.62, 0.66, -0.2, 0.66, 0.28);
    cairo_arc(cr, 0, 0.28, 0.66, 0, Pi);
    cairo_curve_to(cr, -0.66, -0.2, -0.22, -0.62, 0, -1.0);
    cairo_close_path(cr);
}

void Moon(cairo_t* cr) {
    // Outer circle C1 minus an offset circle C2, traced along the two arcs between their crossings.
    const double r1 = 0.9;
    const double cx2 = 0.42, cy2 = -0.3, r2 = 0.72;
    // The crossings lie at distance a along the line between the centres and h to either side of
    // it. Here d is about 0.516, a about 0.541 and h about 0.720. The radii and offset must keep
    // the circles crossing, or the square root below gets a negative number.
    double d = std::hypot(cx2, cy2);
    double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    double h = std::sqrt(r1 * r1 - a * a);
    double ux = cx2 / d, uy = cy2 / d;
    Point p1{a * ux - h * uy, a * uy + h * ux};
    Point p2{a * ux + h * uy, a * uy - h * ux};
    double a1 = std::atan2(p1.y, p1.x);
    double a2 = std::atan2(p2.y, p2.x);
    double b1 = std::atan2(p1.y - cy2, p1.x - cx2);
    double b2 = std::atan2(p2.y - cy2, p2.x - cx2);
    cairo_new_sub_path(cr);
    // Angles run from about 17.5 to 271.4 degrees, the long way round through the bottom and left,
    // because a2 comes out of atan2 as -88.6 and needs a full turn added.
    cairo_arc(cr, 0, 0, r1, a1, a2 < a1 ? a2 + 2 * Pi : a2);
    // Runs backwards along the side of C2 that lies inside C1, from p2 to p1, which hollows out
    // the crescent and ends where the outer arc began.
    cairo_arc_negative(cr, cx2, cy2, r2, b2, b1 > b2 ? b1 - 2 * Pi : b1);
    cairo_close_path(cr);
}

void Leaf(cairo_t* cr) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, -0.78, 0.78);
    cairo_curve_to(cr, -0.9, -0.3, -0.3, -0.9, 0.86, -0.86);
    cairo_curve_to(cr, 0.9, 0.3, 0.3, 0.9, -0.78, 0.78);
    cairo_close_path(cr);
    // Stem.
    Shapes::Capsule(cr, {-0.78, 0.78}, {-0.98, 0.98}, 0.1);
}

void Cloud(cairo_t* cr) {
    Shapes::Circle(cr, -0.42, 0.12, 0.4);
    Shapes::Circle(cr, 0.08, -0.16, 0.52);
    Shapes::Circle(cr, 0.5, 0.16, 0.38);
    // The base spans x from -0.82 to 0.88, exactly the outer edges of the left and right circles,
    // so the cloud gets a flat bottom without steps at its sides.
    Shapes::RoundedRect(cr, -0.82, 0.05, 1.7, 0.5, 0.25);
}

void Flower(cairo_t* cr) {
    for (int i = 0; i < 5; ++i) {
        // Starting at -Pi / 2 puts the first petal straight up, at (0, -0.52). Neighbours are 72
        // degrees apart and overlap, and the middle circle closes the gap between them.
        double a = -Pi / 2 + 2 * Pi * i / 5;
        Shapes::Circle(cr, 0.52 * std::cos(a), 0.52 * std::sin(a), 0.4);
    }
    Shapes::Circle(cr, 0, 0, 0.45);
}

void Sun(cairo_t* cr) {
    Shapes::Circle(cr, 0, 0, 0.5);
    for (int i = 0; i < 8; ++i) {
        double a = 2 * Pi * i / 8;
        Point inner{0.52 * std::cos(a), 0.52 * std::sin(a)};
        Point outer{0.86 * std::cos(a), 0.86 * std::sin(a)};
        Shapes::Capsule(cr, inner, outer, 0.12);
    }
}

void Heart(cairo_t* cr) {
    cairo_new_sub_path(cr);
    // Starts at the notch, goes down the right side to the point at (0, 0.92) and returns up the
    // left. The left curves are the right ones with x negated and in reverse order, so change both
    // together.
    cairo_move_to(cr, 0, -0.42);
    cairo_curve_to(cr, 0.2, -0.95, 1.0, -0.9, 0.98, -0.28);
    cairo_curve_to(cr, 0.96, 0.25, 0.35, 0.55, 0, 0.92);
    cairo_curve_to(cr, -0.35, 0.55, -0.96, 0.25, -0.98, -0.28);
    cairo_curve_to(cr, -1.0, -0.9, -0.2, -0.95, 0, -0.42);
    cairo_close_path(cr);
}

void Crown(cairo_t* cr) {
    Shapes::RoundedPolygon(
        cr,
        {{-0.84, 0.66}, {-0.86, -0.36}, {-0.42, 0.04}, {0, -0.56}, {0.42, 0.04}, {0.86, -0.36}, {0.84, 0.66}},
        0.1);
    // Each ball is centred slightly above a spike's corner, by 0.08 or 0.1, and covers it with its
    // radius of 0.17.
    Shapes::Circle(cr, -0.86, -0.44, 0.17);
    Shapes::Circle(cr, 0, -0.66, 0.17);
    Shapes::Circle(cr, 0.86, -0.44, 0.17);
}

void Spade(cairo_t* cr) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0, -1.0);
    cairo_curve_to(cr, 0.35, -0.62, 0.98, -0.3, 0.96, 0.2);
    cairo_curve_to(cr, 0.94, 0.7, 0.28, 0.72, 0, 0.36);
    cairo_curve_to(cr, -0.28, 0.72, -0.94, 0.7, -0.96, 0.2);
    cairo_curve_to(cr, -0.98, -0.3, -0.35, -0.62, 0, -1.0);
    cairo_close_path(cr);
    // The stem's top at y 0.2 lies inside the body, above the notch at 0.36, so the two pieces
    // join.
    Shapes::RoundedPolygon(cr, {{0, 0.2}, {0.36, 0.96}, {-0.36, 0.96}}, 0.08);
}

void Bolt(cairo_t* cr) {
    Shapes::RoundedPolygon(
        cr, {{0.38, -1.0}, {-0.7, 0.2}, {-0.04, 0.2}, {-0.38, 1.0}, {0.72, -0.26}, {0.1, -0.26}}, 0.08);
}

void Chevron(cairo_t* cr) {
    // Each y gives one upward-pointing V. For -0.4 the arms run from (-0.7, 0.02) and (0.7, 0.02)
    // to the peak at (0, -0.7).
    for (double y : {-0.4, 0.38}) {
        Shapes::Capsule(cr, {-0.7, y + 0.42}, {0, y - 0.3}, 0.17);
        Shapes::Capsule(cr, {0, y - 0.3}, {0.7, y + 0.42}, 0.17);
    }
}

} // namespace

// There is no default case: a new enumerator needs its own case here, or nothing is added to the
// path.
void Symbols::Path(cairo_t* cr, Symbol symbol) {
    switch (symbol) {
    case Symbol::Drop:
        Drop(cr);
        break;
    case Symbol::Square:
        Shapes::RoundedRect(cr, -0.74, -0.74, 1.48, 1.48, 0.26);
        break;
    case Symbol::Diamond:
        Shapes::RoundedPolygon(cr, {{0, -1.0}, {0.8, 0}, {0, 1.0}, {-0.8, 0}}, 0.14);
        break;
    case Symbol::Moon:
        Moon(cr);
        break;
    case Symbol::Leaf:
        Leaf(cr);
        break;
    case Symbol::Cloud:
        Cloud(cr);
        break;
    case Symbol::Flower:
        Flower(cr);
        break;
    case Symbol::Sun:
        Sun(cr);
        break;
    case Symbol::Triangle:
        Shapes::RoundedPolygon(cr, {{0, -0.98}, {0.98, 0.7}, {-0.98, 0.7}}, 0.18);
        break;
    case Symbol::Heart:
        Heart(cr);
        break;
    case Symbol::Star:
        Shapes::Star(cr, 0, 0.06, 1.0, 0.46, 5, 0, 0.09);
        break;
    case Symbol::Crown:
        Crown(cr);
        break;
    case Symbol::Circle:
        Shapes::Circle(cr, 0, 0, 0.76);
        break;
    case Symbol::Snowflake:
        for (int i = 0; i < 3; ++i) {
            // Three bars through the centre, 60 degrees apart, make six arms. The first is
            // vertical, with its tip at (0, 0.92).
            double a = Pi / 2 + Pi * i / 3;
            Point tip{0.92 * std::cos(a), 0.92 * std::sin(a)};
            Shapes::Capsule(cr, {-tip.x, -tip.y}, tip, 0.15);
        }
        break;
    case Symbol::Bolt:
        Bolt(cr);
        break;
    case Symbol::Hexagon:
        Shapes::RoundedPolygon(cr, Shapes::RegularPolygon(0, 0, 0.92, 6, 0), 0.16);
        break;
    case Symbol::Spade:
        Spade(cr);
        break;
    case Symbol::Cross:
        Shapes::Capsule(cr, {-0.66, -0.66}, {0.66, 0.66}, 0.2);
        Shapes::Capsule(cr, {-0.66, 0.66}, {0.66, -0.66}, 0.2);
        break;
    case Symbol::Ring:
        Shapes::Ring(cr, 0, 0, 0.84, 0.42);
        break;
    case Symbol::Plus:
        Shapes::Capsule(cr, {-0.76, 0}, {0.76, 0}, 0.22);
        Shapes::Capsule(cr, {0, -0.76}, {0, 0.76}, 0.22);
        break;
    case Symbol::Chevron:
        Chevron(cr);
        break;
    }
}

} // namespace artgen
