/*
 * Draws small named pictures as grids of colour indices. Motifs::Make splits a name such as
 * star/3/12 into family, variant and size, checks the numbers against FamilyTable and calls the
 * family's draw function. That function derives its colours and proportions from the variant v,
 * paints shapes on a Canvas from back to front, each covering what lies below, and Finish copies
 * the cells into a Picture. Random details come from an Rng seeded from v alone. Some draw
 * functions index tables with v directly, so the range checks in Make must come before the call.
 */
#include "levelkit/Motifs.h"

#include "levelkit/Palette.h"
#include "levelkit/Rng.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

namespace levelkit {

namespace {

constexpr double Pi = 3.14159265358979323846;

// A board being painted. Shapes are tested at every cell centre in coordinates centred on the board
// and measured in units of its longer side (x to the right, y downwards, both about -0.5 to 0.5), so
// a shape keeps its proportions on any size and on boards that are not square.
class Canvas {
public:
    // The fill covers the whole board, so it is the background of every picture and needs no
    // painting of its own.
    Canvas(int rows, int columns, char fill)
        : _rows(rows), _columns(columns), _cells(static_cast<size_t>(rows * columns), Index(fill)) {}

    int Rows() const { return _rows; }
    int Columns() const { return _columns; }
    double Unit() const { return 1.0 / std::max(_rows, _columns); } // one cell in shape units
    // On a board of 20 columns and 15 rows a unit is 0.05, so the half width is 0.5 and the half
    // height 0.375. Shapes that must touch an edge use these two instead of a fixed 0.5.
    double HalfWidth() const { return 0.5 * _columns * Unit(); }
    double HalfHeight() const { return 0.5 * _rows * Unit(); }

    // Asks the given test about every cell centre and overwrites the cells where it holds. Shapes
    // may reach past the board, since only real cells are visited, but a shape thinner than a cell
    // can fall between the centres and leave no trace.
    template <typename Inside> void Paint(char symbol, Inside inside) {
        const int value = Index(symbol);
        for (int row = 0; row < _rows; ++row) {
            for (int column = 0; column < _columns; ++column) {
                if (inside(X(column), Y(row))) {
                    _cells[static_cast<size_t>(row * _columns + column)] = value;
                }
            }
        }
    }
    // Positions off the board are ignored, so callers need not clip.
    void Set(int row, int column, char symbol) {
        if (row >= 0 && row < _rows && column >= 0 && column < _columns) {
            _cells[static_cast<size_t>(row * _columns + column)] = Index(symbol);
        }
    }
    // Unlike Set this does not check its position, so row and column must lie on the board.
    char At(int row, int column) const {
        return Palette::SymbolOfIndex(_cells[static_cast<size_t>(row * _columns + column)]);
    }
    void Disc(char s, double cx, double cy, double r) {
        Paint(s, [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
    }
    void Ellipse(char s, double cx, double cy, double rx, double ry) {
        Paint(s, [&](double x, double y) {
            return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1.0;
        });
    }
    // The edges count as inside, and the corners must be given low to high: with x0 above x1 no
    // cell can match.
    void Box(char s, double x0, double y0, double x1, double y1) {
        Paint(s, [&](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; });
    }
    void Polygon(char s, const std::vector<std::pair<double, double>>& points) {
        Paint(s, [&](double x, double y) { return InsidePolygon(points, x, y); });
    }
    // A stroke of the given width (in shape units, at least about one cell wide).
    void Line(char s, double ax, double ay, double bx, double by, double width) {
        // The floor is 0.55 of a cell, or 0.055 on a board 10 cells long. Half of the width lies
        // on each side of the segment.
        const double w = std::max(width, 0.55 * Unit());
        Paint(s, [&](double x, double y) { return SegmentDistance(x, y, ax, ay, bx, by) <= w * 0.5; });
    }
    void Frame(char s) {
        for (int row = 0; row < _rows; ++row) {
            for (int column = 0; column < _columns; ++column) {
                if (row == 0 || column == 0 || row == _rows - 1 || column == _columns - 1) {
                    Set(row, column, s);
                }
            }
        }
    }

    Picture Finish(std::string name) const {
        return {std::move(name), _rows, _columns, _cells, std::nullopt};
    }

    // Even-odd rule: counts how many edges a ray to the right of the point crosses, and an odd
    // count means inside. Starting j at the last point adds the closing edge, so the outline need
    // not repeat its first point.
    static bool InsidePolygon(const std::vector<std::pair<double, double>>& p, double x, double y) {
        bool inside = false;
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            // True only when the edge's ends lie on different sides of y. That skips level edges,
            // so the division below never has a zero divisor.
            if ((p[i].second > y) != (p[j].second > y) &&
                x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) +
                        p[i].first) {
                inside = !inside;
            }
        }
        return inside;
    }
    // Projects the point onto the line and clamps t to the segment, which gives strokes round
    // ends. The value named length is the squared length; when both ends coincide t stays 0 and
    // the result is the distance to that point.
    static double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
        const double dx = bx - ax;
        const double dy = by - ay;
        const double length = dx * dx + dy * dy;
        const double t = length > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0, 1.0) : 0.0;
        const double ex = ax + t * dx - px;
        const double ey = ay + t * dy - py;
        return std::sqrt(ex * ex + ey * ey);
    }

private:
    // A symbol with a negative index is stored as 0, a gap, so no negative number reaches a
    // picture.
    static int Index(char symbol) { return std::max(Palette::IndexOfSymbol(symbol), 0); }
    // The half cell moves from the cell's corner to its centre: on 10 columns, column 0 lies at
    // -0.45 and column 9 at 0.45.
    double X(int column) const { return (column + 0.5 - 0.5 * _columns) * Unit(); }
    double Y(int row) const { return (row + 0.5 - 0.5 * _rows) * Unit(); }

    int _rows;
    int _columns;
    std::vector<int> _cells;
};

// Picks entry v of a list of colour symbols, wrapping.
char Pick(std::string_view symbols, int v) {
    // The list must not be empty and v must not be negative, as the cast would turn it into a huge
    // number. Pick("ya", 3) gives entry 1, 'a'.
    return symbols[static_cast<size_t>(v) % symbols.size()];
}

int RoundSize(double value) {
    // Rounds before clamping, so a fish of size 13 asks for 9.75 rows and gets 10 if the limits
    // allow it.
    return std::clamp(static_cast<int>(std::lround(value)), Motifs::MinSize, Motifs::MaxSize);
}

// Sky above a ground strip, with a sun in the corner; shared by the outdoor families.
void Outdoors(Canvas& c, char sky, char ground, double groundTop, bool sun) {
    // Paints the ground alone; the sky is the fill the caller gave its canvas. The box runs out to
    // 1 on purpose, well past any edge.
    c.Box(ground, -1, groundTop, 1, 1);
    (void)sky;
    if (sun) {
        // Measured from the real edges: the centre is 0.12 in from the right and the top, leaving
        // 0.04 free around the radius of 0.08.
        c.Disc('y', c.HalfWidth() - 0.12, -c.HalfHeight() + 0.12, 0.08);
    }
}

// ---- letters and digits -----------------------------------------------------------------------------

constexpr std::string_view Glyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Entry i draws Glyphs[i], so both lists must keep the same order and length, and the letter
// family may not have more variants than there are entries. Each glyph is 7 rows of 5 characters,
// with '#' for ink.
constexpr std::array<std::array<std::string_view, 7>, 36> Font{{
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}, // A
    {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}, // B
    {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}, // C
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}, // D
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}, // E
    {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}, // F
    {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}, // G
    {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}, // H
    {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}, // I
    {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}, // J
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}, // K
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}, // L
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}, // M
    {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}, // N
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, // O
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}, // P
    {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}, // Q
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}, // R
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."}, // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}, // T
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, // U
    {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}, // V
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}, // W
    {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}, // X
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}, // Y
    {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}, // Z
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}, // 0
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}, // 1
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}, // 2
    {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}, // 3
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}, // 4
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}, // 5
    {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}, // 6
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}, // 7
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}, // 8
    {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}, // 9
}};

// A letter or digit in blocks of k x k cells with a drop shadow, on a framed background.
Picture Letter(int v, int size) {
    // Picks the scale whose height 7k + 4 comes closest to size. Size 15 gives 11 / 7 = 1.57, so k
    // is 2 and the board becomes 18 rows by 14 columns; the result need not match the size asked
    // for.
    const int k = std::clamp(static_cast<int>(std::lround((size - 4) / 7.0)), 1, 3);
    const char ink = Pick("rbgvompBGN", v);
    const char back = Pick("eswlcae", v * 3 + 1);
    const char shadow = Pick("kNxBv", v);
    const char frame = Pick("yobpGcm", v * 5 + 2);
    // The 4 extra cells are a margin of two on each side: one for the frame and one of background,
    // which at the right and bottom takes the shadow.
    Canvas c(7 * k + 4, 5 * k + 4, back);
    c.Frame(frame);
    const auto& glyph = Font[static_cast<size_t>(v)];
    // The first pass lays the shadow one cell down and to the right, and the second puts the ink
    // over it, so the shadow remains visible only along the lower and right edges of the strokes.
    for (int pass = 0; pass < 2; ++pass) {
        for (int gy = 0; gy < 7; ++gy) {
            for (int gx = 0; gx < 5; ++gx) {
                if (glyph[static_cast<size_t>(gy)][static_cast<size_t>(gx)] != '#') {
                    continue;
                }
                for (int dy = 0; dy < k; ++dy) {
                    for (int dx = 0; dx < k; ++dx) {
                        const int offset = pass == 0 ? 1 : 0;
                        c.Set(2 + gy * k + dy + offset, 2 + gx * k + dx + offset, pass == 0 ? shadow : ink);
                    }
                }
            }
        }
    }
    return c.Finish(std::string("letter ") + Glyphs[static_cast<size_t>(v)]);
}

// ---- ornaments --------------------------------------------------------------------------------------

// A carpet: a formula over the distance to the nearest edges, so the pattern has the symmetry of a
// square (mirrored both ways and across the diagonal), framed.
Picture Carpet(int v, int size) {
    static constexpr std::array<std::string_view, 6> Palettes{"rwBy", "Gleo", "vsmw", "bcwB", "Nayn", "ktrw"};
    // Counts the trips through the eight formulas. Each trip moves the palette on by one, so a
    // formula comes back in other colours: v = 9 is formula 1 with palette (1 + 1) % 6 = 2.
    const int round = v / 8;
    const std::string_view colours = Palettes[static_cast<size_t>(round + v % 8) % Palettes.size()];
    // Even rounds use three colours in the pattern, odd rounds four.
    const int n = 3 + (round % 2);
    Canvas c(size, size, colours[0]);
    const int formula = v % 8;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            // Distances to the nearest side and to the nearest top or bottom edge give the two
            // mirror symmetries. Sorting them into a and b adds the diagonal one, since swapping
            // row and column no longer matters. For size 9, row 1, column 6: i = 2, j = 1, so a =
            // 2, b = 1, and formula 0 gives 3 / 2 = 1.
            const int i = std::min(column, size - 1 - column);
            const int j = std::min(row, size - 1 - row);
            const int a = std::max(i, j);
            const int b = std::min(i, j);
            int value = 0;
            switch (formula) {
            case 0:
                value = (a + b) / 2;
                break;
            case 1:
                value = a / 2;
                break;
            case 2:
                value = (a - b) / 2 + (b % 3 == 0 ? 1 : 0);
                break;
            case 3:
                value = (a * b) / 3;
                break;
            case 4:
                value = (a ^ b) / 2;
                break;
            case 5:
                value = (a * a + b * b) / std::max(3, size / 2);
                break;
            case 6:
                value = a / 3 + b / 2;
                break;
            default:
                value = (a + 2 * b) / 3;
                break;
            }
            // The formulas use only non-negative distances, so the remainder is a valid index.
            c.Set(row, column, colours[static_cast<size_t>(value % n)]);
        }
    }
    // A pattern of three colours leaves the fourth for the frame; with four in use the frame takes
    // the second.
    c.Frame(colours[static_cast<size_t>(n % 4 == 0 ? 1 : n)]);
    static constexpr std::array<std::string_view, 8> Names{"diamonds", "squares", "chevrons", "lattice",
                                                           "maze",     "ripples", "tiles",    "rhombs"};
    return c.Finish("carpet " + std::string(Names[static_cast<size_t>(formula)]) + " " +
                    std::to_string(v / 8 + 1));
}

// A round ornament of n petals in three rings around a centre.
Picture Mandala(int v, int size) {
    static constexpr std::array<std::string_view, 5> Palettes{"Bymrw", "Goylw", "vpsey", "Nroay", "kcbwt"};
    const std::string_view p = Palettes[static_cast<size_t>(v) % Palettes.size()];
    // Variants 0 to 6 give 5 to 11 petals, then the counts repeat.
    const int n = 5 + v % 7;
    Canvas c(size, size, p[0]);
    // Turns the petals in variants 5 to 9 and 15 to 19.
    const double twist = (v / 5) % 2 == 0 ? 0.0 : Pi / n;
    auto polar = [](double x, double y) {
        return std::make_pair(std::sqrt(x * x + y * y), std::atan2(y, x));
    };
    c.Paint(p[1], [&](double x, double y) {
        auto [r, t] = polar(x, y);
        // The outermost ring: its inner edge is a circle, while the outer edge waves between 0.44
        // and 0.50 with 2n crests.
        return r > 0.40 && r < 0.47 + 0.03 * std::cos(2 * n * t);
    });
    c.Paint(p[2], [&](double x, double y) {
        auto [r, t] = polar(x, y);
        // The absolute cosine repeats n times per turn, one petal each, with a radius from 0.209
        // in the notches to 0.38 at the tips. It also hides the jump of atan2 from Pi to -Pi,
        // which would otherwise leave a seam at the left when n is odd.
        return r < 0.38 * (0.55 + 0.45 * std::fabs(std::cos(0.5 * n * t + twist)));
    });
    c.Paint(p[3], [&](double x, double y) {
        auto [r, t] = polar(x, y);
        // The extra quarter turn of the cosine puts the tips of these inner petals where the outer
        // ones have their notches.
        return r < 0.22 * (0.6 + 0.4 * std::fabs(std::cos(0.5 * n * t + Pi / 2 + twist)));
    });
    c.Disc(p[4], 0, 0, 0.08);
    for (int k = 0; k < n; ++k) {
        // Without a twist these are the angles of the notches, so the dots sit between the petals:
        // 30, 90, 150 degrees and so on for n = 6.
        const double t = (2 * k + 1) * Pi / n - 2 * twist;
        // On boards of up to 17 cells the radius grows to 0.6 of a cell, which makes it less
        // likely that a dot slips between cell centres.
        c.Disc(p[4], 0.33 * std::cos(t), 0.33 * std::sin(t), std::max(0.035, 0.6 * c.Unit()));
    }
    // The number counts how often this petal count has come round: v = 8 is "6-fold 2".
    return c.Finish("mandala " + std::to_string(n) + "-fold " + std::to_string(v / 7 + 1));
}

// A star of n points with a smaller star inside, and a few sparkles around it.
Picture Star(int v, int size) {
    const int n = 4 + v % 5;
    const char back = Pick("BvkGbm", v);
    const char outer = Pick("yewoay", v);
    const char inner = Pick("oyarws", v + 1);
    Canvas c(size, size, back);
    // Lists 2n corners, in turn on the outer and the inner radius. The first is a tip pointing
    // straight up, at -Pi / 2 because y runs downwards.
    auto star = [&](double outerR, double innerR, double turn) {
        std::vector<std::pair<double, double>> points;
        for (int k = 0; k < 2 * n; ++k) {
            const double t = -Pi / 2 + turn + k * Pi / n;
            const double r = k % 2 == 0 ? outerR : innerR;
            points.emplace_back(r * std::cos(t), r * std::sin(t));
        }
        return points;
    };
    // Stars of four or five points get deeper notches, since the inner radius is a smaller share
    // of the outer one.
    c.Polygon(outer, star(0.46, 0.46 * (n <= 5 ? 0.42 : 0.55), 0));
    // In variants 5 to 9 the inner star is turned by half a step, so its tips point at the notches
    // of the outer one.
    c.Polygon(inner, star(0.22, 0.22 * (n <= 5 ? 0.42 : 0.55), (v / 5) % 2 ? Pi / n : 0));
    Rng rng(static_cast<uint64_t>(v) * 31 + 7);
    for (int k = 0; k < 3 + size / 6; ++k) {
        const int row = rng.Below(size);
        const int column = rng.Below(size);
        // Sparkles land on plain background only, so the star is never dotted. A try that hits
        // something else is lost, and fewer than 3 + size / 6 may appear.
        if (c.At(row, column) == back) {
            c.Set(row, column, 'w');
        }
    }
    return c.Finish(std::to_string(n) + "-pointed star " + std::to_string(v / 5 + 1));
}

// A six-armed snowflake with side branches.
Picture Snowflake(int v, int size) {
    const char back = Pick("BvbGkm", v);
    const char ice = Pick("wcwe", v);
    const char core = Pick("ctbs", v + 1);
    Canvas c(size, size, back);
    // Below 18 cells the strokes widen to 0.9 of a cell so that the arms do not break up.
    const double width = std::max(0.05, 0.9 * c.Unit());
    // b1 and b2 are the distances from the centre at which side branches leave an arm; len1 and
    // len2 are the lengths of those branches.
    const double b1 = 0.22 + 0.04 * (v % 3);
    const double b2 = 0.33 + 0.03 * (v % 2);
    const double len1 = 0.10 + 0.03 * ((v / 2) % 3);
    const double len2 = 0.07 + 0.02 * (v % 3);
    for (int arm = 0; arm < 6; ++arm) {
        // Variants 3 and 7 are turned by 30 degrees, which makes two arms point straight up and
        // down instead of sideways.
        const double t = arm * Pi / 3 + (v % 4 == 3 ? Pi / 6 : 0);
        const double ux = std::cos(t);
        const double uy = std::sin(t);
        c.Line(ice, 0, 0, 0.45 * ux, 0.45 * uy, width);
        for (auto [at, len] : {std::make_pair(b1, len1), std::make_pair(b2, len2)}) {
            for (double side : {-1.0, 1.0}) {
                // Both branches lean 60 degrees away from the arm, towards its tip.
                const double bt = t + side * Pi / 3;
                c.Line(ice, at * ux, at * uy, at * ux + len * std::cos(bt), at * uy + len * std::sin(bt),
                       width);
            }
        }
    }
    c.Paint(core, [&](double x, double y) {
        const double r = std::sqrt(x * x + y * y);
        const double t = std::atan2(y, x);
        // A hexagon in polar form: the angle is folded into -30 to 30 degrees around the nearest
        // flat side, where the cosine stays at 0.866 or more and the division is harmless. The
        // edge is 0.11 away at the middle of a side and about 0.127 at a corner.
        return r < 0.11 / std::cos(std::fmod(std::fabs(t) + Pi / 6, Pi / 3) - Pi / 6);
    });
    return c.Finish("snowflake " + std::to_string(v + 1));
}

// ---- creatures --------------------------------------------------------------------------------------

// A little monster: a chunky mirror-symmetric body grown from a seeded pattern, with eyes and a mouth.
Picture Critter(int v, int size) {
    const char back = Pick("ecslwab", v);
    const char body = Pick("gvrbmoGpBt", v);
    const char belly = Pick("lsyaec", v + 2);
    Canvas c(size, size, back);
    Rng rng(static_cast<uint64_t>(v) * 977 + 13);
    // From 16 cells on the body grows in blocks of 2 x 2, so it stays chunky on large boards.
    const int chunk = size >= 16 ? 2 : 1;
    // Rounds up so that an odd size is fully covered: 17 cells make 9 blocks, and 5 of those
    // columns are stored. Only the left half is kept, with its last column on the mirror axis.
    const int cells = (size + chunk - 1) / chunk;
    const int half = (cells + 1) / 2;
    std::vector<int> grid(static_cast<size_t>(cells * half), 0);
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < half; ++column) {
            const double dy = (row + 0.5) / cells - 0.52;
            // The distance from the mirror axis, which is why it shrinks as column grows.
            const double dx = (half - column - 0.5) / cells;
            const double distance = std::sqrt(dx * dx * 1.3 + dy * dy);
            const bool edge = row == 0 || row == cells - 1 || column == 0;
            // The chance falls with the distance: it passes 1 within about 0.1 of the centre and
            // drops below 0 beyond 0.48. Edge blocks are skipped before the Rng is asked, so
            // changing this order or the edge test shifts the random sequence and reshapes the
            // critters.
            grid[static_cast<size_t>(row * half + column)] =
                !edge && rng.Chance(1.25 - 2.6 * distance) ? 1 : 0;
        }
    }
    // The innermost column and the middle rows are always body, so the monster is in one piece.
    for (int row = cells / 4; row < cells - cells / 5; ++row) {
        grid[static_cast<size_t>(row * half + half - 1)] = 1;
    }
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const int gr = row / chunk;
            int gc = column / chunk;
            // Folds the right half onto the stored left one: with 9 blocks, 5 becomes 3 and 8
            // becomes 0.
            gc = gc < half ? gc : cells - 1 - gc;
            if (gc >= 0 && gc < half && grid[static_cast<size_t>(gr * half + gc)]) {
                c.Set(row, column, body);
            }
        }
    }
    // Painted after the body and without looking at it, so the belly also fills holes the random
    // pattern left there.
    c.Paint(belly, [&](double x, double y) {
        return (x * x) / 0.018 + (y - 0.12) * (y - 0.12) / 0.03 <= 1.0 && std::fabs(x) < 0.2;
    });
    // Eyes: white with a dark pupil, on both sides of the middle.
    const int eyeRow = size * 3 / 10;
    const int eyeGap = std::max(1, size / 6);
    const int eyeSize = size >= 14 ? 2 : 1;
    // For size 16 the gap and the eye size are both 2, so the left eye takes columns 4 and 5 and
    // the right one 10 and 11, its mirror image.
    for (int side : {-1, 1}) {
        const int left =
            side < 0 ? size / 2 - eyeGap - eyeSize : (size + 1) / 2 + eyeGap - 1 + (size % 2 == 0 ? 1 : 0);
        for (int dy = 0; dy < eyeSize; ++dy) {
            for (int dx = 0; dx < eyeSize; ++dx) {
                c.Set(eyeRow + dy, left + dx, 'w');
            }
        }
        // The pupil replaces the lower inner cell of each eye; with eyes of one cell it takes the
        // whole eye.
        c.Set(eyeRow + eyeSize - 1, left + (side < 0 ? eyeSize - 1 : 0), 'k');
    }
    const int mouthRow = size * 6 / 10;
    // The span is centred for odd and even sizes alike: columns 3 to 5 of 9, and 6 to 9 of 16.
    for (int column = size / 2 - size / 8; column <= (size - 1) / 2 + size / 8; ++column) {
        c.Set(mouthRow, column, v % 3 == 0 ? 'r' : 'k');
    }
    return c.Finish("critter " + std::to_string(v + 1));
}

// A butterfly: two wings each side of a dark body, with spots and antennae.
Picture Butterfly(int v, int size) {
    const char back = Pick("lcesbw", v);
    const char upper = Pick("ovbpyrmc", v);
    const char lower = Pick("ympoabvg", v + 3);
    const char spot = Pick("wkeys", v);
    Canvas c(size, size, back);
    for (double side : {-1.0, 1.0}) {
        // Tests a tilted ellipse by turning the point into the ellipse's own axes. Multiplying
        // both the centre and the angle by side makes the two wings exact mirror images from one
        // set of numbers.
        auto rotated = [side](double x, double y, double cx, double cy, double rx, double ry, double angle) {
            const double dx = x - side * cx;
            const double dy = y - cy;
            const double a = side * angle;
            const double u = dx * std::cos(a) + dy * std::sin(a);
            const double w = -dx * std::sin(a) + dy * std::cos(a);
            return u * u / (rx * rx) + w * w / (ry * ry) <= 1.0;
        };
        // Raises the upper wings and their spots together, by up to 0.04; it is subtracted because
        // y runs downwards.
        const double lift = 0.02 * (v % 3);
        c.Paint(upper, [&](double x, double y) { return rotated(x, y, 0.2, -0.12 - lift, 0.2, 0.15, -0.5); });
        c.Paint(lower, [&](double x, double y) { return rotated(x, y, 0.16, 0.17, 0.14, 0.12, 0.6); });
        c.Disc(spot, side * 0.22, -0.14 - lift, 0.05);
        c.Disc(spot, side * 0.15, 0.19, 0.035);
        // Half a cell is below the minimum of Line, so the antennae get the thinnest stroke it
        // allows.
        c.Line('k', side * 0.02, -0.2, side * 0.14, -0.42, 0.5 * c.Unit());
    }
    // The body comes last to cover the seam where the wings meet.
    c.Ellipse('k', 0, 0.02, 0.035, 0.24);
    return c.Finish("butterfly " + std::to_string(v + 1));
}

// A fish swimming in the sea, striped, with bubbles and weed.
Picture Fish(int v, int size) {
    const char water = Pick("bcBt", v);
    const char body = Pick("oyrpagmv", v);
    const char stripe = Pick("wkyrBw", v + 1);
    // Even variants swim to the left, with the tail on the positive side, and odd ones to the
    // right. Every x that belongs to the fish is multiplied by dir.
    const double dir = v % 2 == 0 ? 1.0 : -1.0;
    // The board is a quarter lower than it is wide, so size is the number of columns here.
    Canvas c(RoundSize(size * 0.75), size, water);
    c.Polygon(body, {{dir * 0.16, 0}, {dir * 0.42, -0.17}, {dir * 0.42, 0.17}});
    c.Polygon(body, {{dir * -0.1, -0.12}, {dir * 0.08, -0.28}, {dir * 0.12, -0.1}});
    c.Ellipse(body, dir * -0.06, 0, 0.28, 0.17);
    const int stripes = 1 + v % 3;
    c.Paint(stripe, [&](double x, double y) {
        // Turns the point back into the frame of a fish facing left, so stripes are placed once
        // for both directions.
        const double u = dir * x;
        // The same ellipse as the body above, to stop stripes from spilling into the water; the
        // two must be changed together.
        const bool inBody = (u + 0.06) * (u + 0.06) / (0.28 * 0.28) + y * y / (0.17 * 0.17) <= 1.0;
        for (int k = 0; k < stripes; ++k) {
            const double at = -0.12 + 0.13 * k;
            if (inBody && std::fabs(u - at) < 0.035) {
                return true;
            }
        }
        return false;
    });
    c.Disc('w', dir * -0.22, -0.04, 0.05);
    // Set slightly ahead of the white, so the fish looks forward.
    c.Disc('k', dir * -0.23, -0.04, std::max(0.022, 0.5 * c.Unit()));
    // The lower edge is taken from HalfHeight, as this board ends well before 0.5.
    c.Box('g', -0.5, c.HalfHeight() - 0.04, 0.5, 1);
    for (double at : {-0.35, -0.28, 0.3}) {
        c.Line(Pick("gGl", v), at * dir, c.HalfHeight(), at * dir + 0.03, c.HalfHeight() - 0.16, 0.04);
    }
    for (int k = 0; k < 3; ++k) {
        c.Disc('w', dir * (-0.38 + 0.02 * k), -0.12 - 0.09 * k, std::max(0.02, 0.5 * c.Unit()));
    }
    return c.Finish("fish " + std::to_string(v + 1));
}

// A smiling (or winking, laughing, surprised, ...) face.
Picture Face(int v, int size) {
    // The added v / 6 moves the background on in the second round of moods: variant 0 gets 'c',
    // and variant 6, with the same mood, gets 'b'.
    const char back = Pick("cbslGv", v + v / 6);
    const char head = Pick("ya", v / 6);
    Canvas c(size, size, back);
    // A darker disc below a slightly smaller one leaves a rim of 0.04.
    c.Disc(head == 'y' ? 'o' : 'n', 0, 0, 0.45);
    c.Disc(head, 0, 0, 0.41);
    const int mood = v % 6;
    const double eyeR = 0.06;
    for (double side : {-1.0, 1.0}) {
        // Only the right eye is a line; the left one falls through to the plain disc.
        if (mood == 1 && side > 0) {
            c.Line('k', 0.1, -0.12, 0.24, -0.12, 0.05); // a wink
        } else if (mood == 4) {
            c.Box('k', side * 0.04, -0.16, side * 0.3, -0.06); // sunglasses
        } else if (mood == 5) {
            c.Paint('r', [&](double x, double y) { // heart eyes
                const double hx = (x - side * 0.16) / 0.09;
                // Scales the point around the eye for the heart curve (x² + y² - 1)³ - x²y³ <= 0.
                // The second coordinate is negated because the formula has y pointing up.
                const double hy = -(y + 0.1) / 0.09;
                const double q = hx * hx + hy * hy - 1;
                return q * q * q - hx * hx * hy * hy * hy <= 0;
            });
        } else {
            c.Disc('k', side * 0.16, -0.12, eyeR);
        }
        c.Disc('s', side * 0.27, 0.08, 0.06);
    }
    if (mood == 4) {
        c.Line('k', -0.3, -0.12, 0.3, -0.12, 0.03);
    }
    switch (mood) {
    case 2:
        // The lower half of a disc, cut flat at its centre, makes the open mouth.
        c.Paint('r', [](double x, double y) { return y > 0.06 && x * x + (y - 0.06) * (y - 0.06) < 0.05; });
        break;
    case 3:
        c.Ellipse('k', 0, 0.18, 0.07, 0.09);
        break;
    default:
        // The smile is a ring between 0.2 and 0.27 around a point just above the middle, of which
        // only the part below 0.08 is kept.
        c.Paint('k', [](double x, double y) {
            const double r = std::sqrt(x * x + (y + 0.02) * (y + 0.02));
            return y > 0.08 && r > 0.2 && r < 0.27;
        });
    }
    static constexpr std::array<std::string_view, 6> Moods{"smiling",   "winking", "laughing",
                                                           "surprised", "cool",    "loving"};
    return c.Finish(std::string(Moods[static_cast<size_t>(mood)]) + " face " + std::to_string(v / 6 + 1));
}

// ---- plants and food --------------------------------------------------------------------------------

// A flower with k (or 2k) petals on a stem with two leaves.
Picture Flower(int v, int size) {
    const int k = 2 + v % 4;
    const char sky = Pick("cbelw", v);
    const char petal = Pick("rpvymoab", v);
    const char heart = Pick("yoNye", v);
    Canvas c(size, size, sky);
    Outdoors(c, sky, 'g', 0.38, false);
    const double cy = -0.12;
    // The stem starts at the flower's centre, so the petals and the heart painted later cover its
    // upper end.
    c.Line('G', 0, cy, 0, 0.5, 0.05);
    for (double side : {-1.0, 1.0}) {
        // An ellipse tilted by 45 degrees, 0.7071 being both its sine and cosine. The sign of side
        // mirrors it to the other half of the stem.
        c.Paint('G', [&](double x, double y) {
            const double dx = x - side * 0.1;
            const double dy = y - 0.22;
            const double u = dx * 0.7071 + side * dy * 0.7071;
            const double w = -side * dx * 0.7071 + dy * 0.7071;
            return u * u / (0.12 * 0.12) + w * w / (0.05 * 0.05) <= 1.0;
        });
    }
    c.Paint(petal, [&](double x, double y) {
        const double r = std::sqrt(x * x + (y - cy) * (y - cy));
        const double t = std::atan2(y - cy, x);
        // The power below 1 makes the petals fuller than a plain cosine would, and the added 0.04
        // keeps them joined near the centre. The longest reach is 0.34.
        return r < 0.3 * std::pow(std::fabs(std::cos(k * t)), 0.6) + 0.04;
    });
    c.Disc(heart, 0, cy, 0.08);
    return c.Finish("flower of " + std::to_string(k % 2 ? k : 2 * k) + " petals " +
                    std::to_string(v / 4 + 1));
}

// A tree: pine, round, fruit, autumn or palm, on a meadow.
Picture Tree(int v, int size) {
    const int kind = v % 5;
    // The five kinds come round again after v = 4, and this gives the second round another sky.
    const char sky = Pick("ceb", v / 5);
    Canvas c(size, size, sky);
    Outdoors(c, sky, kind == 4 ? 'e' : 'g', 0.36, true);
    if (kind == 0) {
        c.Box('n', -0.04, 0.25, 0.04, 0.42);
        // Three tiers from the top down, each 0.3 high but only 0.2 below the one before, so each
        // covers the foot of the tier above. The half widths are 0.16, 0.23 and 0.30.
        for (int tier = 0; tier < 3; ++tier) {
            const double top = -0.42 + 0.2 * tier;
            const double halfWidth = 0.16 + 0.07 * tier;
            c.Polygon(tier % 2 ? 'G' : 'g', {{0, top}, {halfWidth, top + 0.3}, {-halfWidth, top + 0.3}});
        }
    } else if (kind == 4) {
        c.Paint('n', [](double x, double y) {
            // The trunk leans: its middle is at x = 0 at the foot, y = 0.42, and close to 0.05 at
            // the top, where the leaves start. Moving one end means moving the other's numbers
            // too.
            return y > -0.2 && y < 0.42 && std::fabs(x - 0.08 * (0.42 - y)) < 0.04;
        });
        for (int k = 0; k < 5; ++k) {
            // Angles from 189 to 351 degrees, which point upwards here because y runs downwards.
            const double t = Pi * (1.05 + 0.225 * k);
            c.Line('G', 0.05, -0.22, 0.05 + 0.3 * std::cos(t), -0.22 + 0.2 * std::sin(t) + 0.05, 0.06);
        }
        c.Disc('N', 0.05, -0.18, 0.04);
    } else {
        // The oak, fruit and autumn trees share one trunk and a crown of three discs; only the
        // autumn tree varies the crown's colour.
        const char crown = kind == 3 ? Pick("oray", v) : 'g';
        c.Box('n', -0.05, 0.05, 0.05, 0.42);
        c.Disc(crown, 0, -0.12, 0.26);
        c.Disc(crown, -0.18, 0.0, 0.15);
        c.Disc(crown, 0.18, 0.0, 0.15);
        if (kind == 2) {
            Rng rng(static_cast<uint64_t>(v) + 5);
            for (int k = 0; k < 6; ++k) {
                c.Disc(Pick("ryo", v), -0.2 + 0.4 * (rng.Below(100) / 100.0),
                       -0.25 + 0.3 * (rng.Below(100) / 100.0), 0.035);
            }
        }
        if (kind == 1) {
            c.Disc('l', -0.08, -0.2, 0.08);
        }
    }
    static constexpr std::array<std::string_view, 5> Kinds{"pine", "oak", "fruit tree", "autumn tree",
                                                           "palm"};
    return c.Finish(std::string(Kinds[static_cast<size_t>(kind)]) + " " + std::to_string(v / 5 + 1));
}

// Fruit on a plate-coloured background.
Picture Fruit(int v, int size) {
    const int kind = v % 9;
    // Nine kinds against seven colours: a fruit's second variant, 9 later, always gets a different
    // background. For orange, lemon, watermelon and peach that is the only difference.
    const char back = Pick("wseclab", v);
    Canvas c(size, size, back);
    auto leaf = [&](double x, double y) { c.Ellipse('g', x, y, 0.09, 0.04); };
    switch (kind) {
    case 0: // apple
        // Two overlapping discs leave a dip at the top, where the stalk goes.
        c.Disc(v >= 9 ? 'l' : 'r', -0.12, 0.05, 0.28);
        c.Disc(v >= 9 ? 'l' : 'r', 0.12, 0.05, 0.28);
        c.Line('n', 0, -0.2, 0.03, -0.36, 0.04);
        leaf(0.12, -0.3);
        c.Disc('w', -0.18, -0.05, 0.05);
        break;
    case 1: // orange
        c.Disc('o', 0, 0.05, 0.36);
        c.Disc('a', -0.12, -0.08, 0.07);
        leaf(0.08, -0.33);
        break;
    case 2: // cherries
        for (double x : {-0.17, 0.17}) {
            c.Line('G', x, 0.15, 0.05, -0.35, 0.035);
            c.Disc(v >= 9 ? 'm' : 'r', x, 0.2, 0.15);
            c.Disc('w', x - 0.05, 0.15, 0.03);
        }
        leaf(0.14, -0.33);
        break;
    case 3: // lemon
        c.Ellipse('y', 0, 0.02, 0.38, 0.26);
        c.Ellipse('y', -0.38, 0.02, 0.06, 0.05);
        c.Ellipse('y', 0.38, 0.02, 0.06, 0.05);
        c.Ellipse('e', -0.1, -0.08, 0.1, 0.05);
        break;
    case 4: // watermelon slice
        // Three half discs around one centre, from the largest to the smallest, leave two bands of
        // rind around the flesh. Another order would hide the smaller ones.
        c.Paint('G',
                [](double x, double y) { return y > -0.1 && x * x + (y + 0.1) * (y + 0.1) < 0.44 * 0.44; });
        c.Paint('l',
                [](double x, double y) { return y > -0.1 && x * x + (y + 0.1) * (y + 0.1) < 0.39 * 0.39; });
        c.Paint('r',
                [](double x, double y) { return y > -0.1 && x * x + (y + 0.1) * (y + 0.1) < 0.35 * 0.35; });
        for (double x : {-0.18, 0.0, 0.18}) {
            c.Disc('k', x, 0.05 + std::fabs(x) * 0.2, 0.025);
        }
        break;
    case 5: // pear
        c.Disc(v >= 9 ? 'y' : 'l', 0, 0.14, 0.26);
        c.Disc(v >= 9 ? 'y' : 'l', 0, -0.12, 0.15);
        c.Line('n', 0, -0.25, 0.04, -0.4, 0.04);
        leaf(-0.1, -0.33);
        break;
    case 6: // grapes
        for (int row = 0; row < 4; ++row) {
            for (int k = 0; k <= 3 - row; ++k) {
                // Row 0 has four grapes and row 3 has one. Subtracting half of 3 - row centres
                // each row: the first runs from -0.24 to 0.24 and the last sits at 0.
                c.Disc(v >= 9 ? 'l' : 'v', (k - (3 - row) * 0.5) * 0.16, -0.15 + 0.15 * row, 0.085);
            }
        }
        c.Line('n', 0, -0.25, 0.0, -0.42, 0.04);
        leaf(0.12, -0.34);
        break;
    case 7: // plum
        c.Ellipse(v >= 9 ? 'p' : 'm', 0, 0.05, 0.32, 0.36);
        c.Line('N', 0, -0.31, 0, 0.4, 0.02);
        c.Line('n', 0, -0.3, -0.05, -0.42, 0.04);
        break;
    default: // peach
        c.Disc('a', -0.06, 0.06, 0.32);
        c.Disc('a', 0.06, 0.06, 0.32);
        c.Disc('s', 0.1, 0.1, 0.18);
        leaf(-0.08, -0.32);
        break;
    }
    // In the order of the cases above; the name is looked up by the same number.
    static constexpr std::array<std::string_view, 9> Kinds{
        "apple", "orange", "cherries", "lemon", "watermelon", "pear", "grapes", "plum", "peach"};
    return c.Finish(std::string(Kinds[static_cast<size_t>(kind)]) + (v >= 9 ? " 2" : ""));
}

// A mushroom with a spotted cap in the grass.
Picture Mushroom(int v, int size) {
    const char sky = Pick("celb", v);
    const char cap = Pick("ronvmpNy", v);
    const char dots = Pick("weyw", v);
    Canvas c(size, size, sky);
    Outdoors(c, sky, 'g', 0.3, v % 2 == 0);
    // The stem reaches up behind the cap, which is painted over it next.
    c.Box(Pick("ewa", v), -0.1, -0.05, 0.1, 0.38);
    c.Paint(cap, [&](double x, double y) {
        // The upper half of an ellipse about 0.41 wide to each side and 0.35 high, with a flat
        // underside at 0.02.
        return y < 0.02 && x * x / 0.17 + (y - 0.02) * (y - 0.02) / 0.12 <= 1;
    });
    for (auto [x, y] :
         {std::make_pair(-0.2, -0.08), std::make_pair(0.05, -0.2), std::make_pair(0.24, -0.06)}) {
        c.Disc(dots, x + 0.02 * (v % 3), y, 0.06);
    }
    return c.Finish("mushroom " + std::to_string(v + 1));
}

// An ice cream cone with one, two or three scoops.
Picture IceCream(int v, int size) {
    const char back = Pick("bsclv", v);
    Canvas c(size, size, back);
    c.Polygon('a', {{-0.2, -0.02}, {0.2, -0.02}, {0, 0.46}});
    // The waffle: diagonal lines repeating every 0.1 along x + y. The limit on x narrows from 0.2
    // to 0 at the tip, following the cone's sides so that no line leaves it.
    c.Paint('n', [](double x, double y) {
        return y > -0.02 && std::fabs(x) < 0.2 * (0.46 - y) / 0.48 &&
               std::fmod(std::fabs(x + y) * 10, 1.0) < 0.22;
    });
    const int scoops = 1 + v % 3;
    for (int k = 0; k < scoops; ++k) {
        // Scoops stack upwards from the cone, each 0.16 higher, a little smaller and overlapping
        // the one below. Steps of two through six colours keep up to three scoops different.
        c.Disc(Pick("pweNlv", v + k * 2), 0, -0.08 - 0.16 * k, 0.2 - 0.02 * k);
    }
    c.Disc('r', 0.0, -0.08 - 0.16 * scoops - 0.04, 0.05);
    return c.Finish("ice cream " + std::to_string(v + 1));
}

// ---- things -----------------------------------------------------------------------------------------

Picture Heart(int v, int size) {
    const char back = Pick("swelbc", v);
    const char outer = Pick("rpmvr", v);
    const char inner = Pick("sprwy", v + 2);
    Canvas c(size, size, back);
    auto heart = [](double cx, double cy, double scale) {
        // Captures by value because the returned test outlives this call and its parameters.
        return [=](double x, double y) {
            const double hx = (x - cx) / scale;
            const double hy = -(y - cy) / scale;
            const double q = hx * hx + hy * hy - 1;
            return q * q * q - hx * hx * hy * hy * hy <= 0;
        };
    };
    // Each fourth variant has two hearts side by side. The others have one large heart: alone for
    // remainder 0, with an inner heart for 1, and with a third, smallest one in the outer colour
    // for 2.
    if (v % 4 == 3) {
        c.Paint(outer, heart(-0.16, -0.05, 0.2));
        c.Paint(inner, heart(0.16, 0.08, 0.2));
    } else {
        c.Paint(outer, heart(0, 0.02, 0.36));
        if (v % 4 >= 1) {
            c.Paint(inner, heart(0, 0.0, 0.22));
        }
        if (v % 4 == 2) {
            c.Paint(outer, heart(0, -0.01, 0.1));
        }
    }
    return c.Finish("heart " + std::to_string(v + 1));
}

Picture Gift(int v, int size) {
    const char back = Pick("cbGvse", v);
    const char box = Pick("rpbgvoym", v);
    const char ribbon = Pick("yewyra", v + 1);
    Canvas c(size, size, back);
    // The lid is wider and overlaps the box by 0.02, and the ribbon is painted after both so that
    // it runs over the lid as well.
    c.Box(box, -0.34, -0.08, 0.34, 0.42);
    c.Box(box, -0.4, -0.2, 0.4, -0.06);
    c.Box(ribbon, -0.06, -0.2, 0.06, 0.42);
    if (v % 2 == 0) {
        c.Box(ribbon, -0.34, 0.12, 0.34, 0.22);
    }
    c.Ellipse(ribbon, -0.12, -0.28, 0.12, 0.07);
    c.Ellipse(ribbon, 0.12, -0.28, 0.12, 0.07);
    // The knot changes colour on a red box to stay distinct from it.
    c.Disc(box == 'r' ? 'm' : 'r', 0, -0.26, 0.045);
    return c.Finish("gift " + std::to_string(v + 1));
}

Picture Gem(int v, int size) {
    // The shades repeat after six variants; the shift gives the second round another background,
    // 'v' for variant 6 where variant 0 has 'k'.
    const char back = Pick("kBvNGb", v + 2 * (v / 6));
    static constexpr std::array<std::string_view, 6> Shades{"cbwB", "pmsv", "lgwG", "yoea", "rmsk", "vBsb"};
    const std::string_view s = Shades[static_cast<size_t>(v) % Shades.size()];
    Canvas c(size, size, back);
    // The whole outline first, then three facets over it; what stays uncovered is the left facet.
    // The facets share their corners with the outline, so a moved corner must be moved in each of
    // them.
    c.Polygon(s[0], {{-0.44, -0.12}, {-0.24, -0.34}, {0.24, -0.34}, {0.44, -0.12}, {0, 0.42}});
    c.Polygon(s[2], {{-0.24, -0.34}, {0.24, -0.34}, {0.14, -0.12}, {-0.14, -0.12}});
    c.Polygon(s[1], {{-0.14, -0.12}, {0.14, -0.12}, {0, 0.42}});
    c.Polygon(s[3], {{0.44, -0.12}, {0.14, -0.12}, {0, 0.42}});
    if (v >= 6) { // a sparkle beside the stone
        c.Line('w', 0.36, -0.42, 0.36, -0.28, 0.03);
        c.Line('w', 0.29, -0.35, 0.43, -0.35, 0.03);
    }
    return c.Finish("gem " + std::to_string(v + 1));
}

Picture Balloon(int v, int size) {
    const char a = Pick("rbyvop", v);
    const char b = Pick("ywrcey", v + 1);
    Canvas c(size, size, 'c');
    c.Ellipse('w', -0.3, -0.35, 0.12, 0.05);
    c.Ellipse('w', 0.32, -0.1, 0.1, 0.04);
    // 4, 6 or 8 bands across the envelope, every second one in the other colour.
    const int stripes = 4 + 2 * (v % 3);
    c.Paint(a, [&](double x, double y) {
        return y < 0.12 && x * x / 0.09 + (y + 0.12) * (y + 0.12) / 0.1 <= 1.0;
    });
    c.Paint(b, [&](double x, double y) {
        // Repeats the envelope painted just before, so the stripes end at its edge; both must keep
        // the same numbers.
        const bool inside = y < 0.12 && x * x / 0.09 + (y + 0.12) * (y + 0.12) / 0.1 <= 1.0;
        // Treats x as a position on a ball seen from the front, so stripes get narrower towards
        // the sides. The angle is computed for cells outside the envelope too, and without the
        // clamp asin would return NaN there. In the middle t is 0, which with 4 stripes gives 2,
        // an even one.
        const double t = std::asin(std::clamp(x / 0.3, -1.0, 1.0));
        return inside && static_cast<int>(std::floor((t / Pi + 0.5) * stripes)) % 2 == 0;
    });
    c.Polygon(a, {{-0.22, 0.1}, {0.22, 0.1}, {0.1, 0.25}, {-0.1, 0.25}});
    c.Line('N', -0.1, 0.25, -0.08, 0.34, 0.02);
    c.Line('N', 0.1, 0.25, 0.08, 0.34, 0.02);
    c.Box('n', -0.1, 0.34, 0.1, 0.44);
    return c.Finish("hot-air balloon " + std::to_string(v + 1));
}

Picture Boat(int v, int size) {
    const char hull = Pick("rnkBvo", v);
    const char sail = Pick("wewsya", v);
    Canvas c(size, size, v % 3 == 2 ? 'a' : 'c');
    c.Box(v % 3 == 1 ? 'B' : 'b', -1, 0.22, 1, 1);
    c.Paint('w', [&](double x, double y) { return y > 0.25 && std::fabs(std::sin(x * 30 + y * 4)) > 0.97; });
    Outdoors(c, 'c', v % 3 == 1 ? 'B' : 'b', 0.22, v % 3 != 2);
    // The setting sun is centred just above the waterline, so the water is painted once more to
    // hide its lower part.
    if (v % 3 == 2) {
        c.Disc('y', 0, 0.2, 0.14);
        c.Box(v % 3 == 1 ? 'B' : 'b', -1, 0.22, 1, 1);
    }
    c.Polygon(hull, {{-0.38, 0.14}, {0.38, 0.14}, {0.26, 0.3}, {-0.26, 0.3}});
    c.Box('N', -0.015, -0.4, 0.015, 0.14);
    c.Polygon(sail, {{0.03, -0.38}, {0.03, 0.1}, {0.32, 0.1}});
    c.Polygon(v % 2 ? 'r' : sail, {{-0.03, -0.3}, {-0.03, 0.1}, {-0.26, 0.1}});
    return c.Finish("sailing boat " + std::to_string(v + 1));
}

// Cars, trucks, buses and vans on a road.
Picture Vehicle(int v, int size) {
    const int kind = v % 4;
    // The kinds repeat every four variants and the colours every eight; the jump of three gives
    // variants 8 to 11 other paint than 0 to 3.
    const char paint = Pick("rbyogvpc", v + 3 * (v / 8));
    Canvas c(RoundSize(size * 0.62), size, v / 8 == 1 ? 'a' : 'c');
    const double road = c.HalfHeight() - 0.1;
    c.Box('x', -1, road, 1, 1);
    c.Paint('w', [&](double x, double y) {
        // Road marks 0.1 long with gaps of the same length. Adding 1 keeps fmod's argument
        // positive; for a negative x the remainder would be negative and the whole left half would
        // be painted.
        return y > road + 0.04 && y < road + 0.07 && std::fmod(x + 1, 0.2) < 0.1;
    });
    // All bodies and wheels are placed relative to this line, just inside the road, so they follow
    // the road when the board's height changes.
    const double bottom = road + 0.01;
    switch (kind) {
    case 0: // car
        c.Box(paint, -0.42, bottom - 0.16, 0.42, bottom - 0.04);
        c.Polygon(
            paint,
            {{-0.26, bottom - 0.16}, {-0.16, bottom - 0.3}, {0.14, bottom - 0.3}, {0.26, bottom - 0.16}});
        c.Polygon(
            'c',
            {{-0.21, bottom - 0.17}, {-0.14, bottom - 0.27}, {-0.02, bottom - 0.27}, {-0.02, bottom - 0.17}});
        c.Polygon(
            'c',
            {{0.02, bottom - 0.17}, {0.02, bottom - 0.27}, {0.12, bottom - 0.27}, {0.21, bottom - 0.17}});
        break;
    case 1: // truck
        c.Box(Pick("wxen", v), -0.44, bottom - 0.34, 0.12, bottom - 0.05);
        c.Box(paint, 0.14, bottom - 0.24, 0.44, bottom - 0.05);
        c.Box('c', 0.28, bottom - 0.21, 0.4, bottom - 0.13);
        break;
    case 2: // bus
        c.Box(paint, -0.46, bottom - 0.32, 0.46, bottom - 0.05);
        for (int k = 0; k < 5; ++k) {
            c.Box('c', -0.4 + 0.17 * k, bottom - 0.27, -0.3 + 0.17 * k, bottom - 0.18);
        }
        break;
    default: // van
        c.Polygon(paint, {{-0.42, bottom - 0.05},
                          {-0.42, bottom - 0.3},
                          {0.16, bottom - 0.3},
                          {0.42, bottom - 0.14},
                          {0.42, bottom - 0.05}});
        c.Polygon('c', {{0.17, bottom - 0.27}, {0.36, bottom - 0.15}, {0.17, bottom - 0.15}});
        break;
    }
    // One set of wheels for all four kinds, painted after the body so that they overlap its lower
    // edge.
    for (double x : {-0.27, 0.27}) {
        c.Disc('k', x, bottom - 0.04, 0.085);
        c.Disc('x', x, bottom - 0.04, 0.035);
    }
    c.Disc('y', 0.42, bottom - 0.12, 0.025);
    static constexpr std::array<std::string_view, 4> Kinds{"car", "truck", "bus", "van"};
    return c.Finish(std::string(Kinds[static_cast<size_t>(kind)]) + " " + std::to_string(v / 4 + 1));
}

Picture House(int v, int size) {
    const char wall = Pick("eawsnlr", v);
    const char roof = Pick("rNbmGv", v);
    // The remainder of v / 4 sets the scene: 3 is night, with a dark sky, a moon instead of the
    // sun and lit windows, and 2 has white ground.
    Canvas c(size, size, v % 4 == 3 ? 'B' : 'c');
    Outdoors(c, 'c', v % 4 == 2 ? 'w' : 'g', 0.34, v % 4 != 3);
    if (v % 4 == 3) {
        c.Disc('e', -0.3, -0.34, 0.08);
    }
    // Half the width of the walls: 0.26, 0.30 or 0.34. The roof and the windows are placed from
    // it, so they move along with the walls.
    const double width = 0.26 + 0.04 * (v % 3);
    c.Box(wall, -width, -0.05, width, 0.36);
    c.Polygon(roof, {{-width - 0.07, -0.04}, {width + 0.07, -0.04}, {0, -0.36}});
    c.Box('N', 0.12, -0.3, 0.2, -0.15);
    c.Box('n', -0.06, 0.14, 0.06, 0.36);
    const char glass = v % 4 == 3 ? 'y' : 'c';
    c.Box(glass, -width + 0.05, 0.02, -width + 0.15, 0.12);
    c.Box(glass, width - 0.15, 0.02, width - 0.05, 0.12);
    // The attic window is only about one cell wide even at this size, so smaller boards go without
    // it.
    if (size >= 14) {
        c.Box(glass, -0.04, -0.22, 0.04, -0.12);
    }
    return c.Finish("house " + std::to_string(v + 1));
}

Picture Rocket(int v, int size) {
    const char body = Pick("wxer", v);
    const char trim = Pick("rbvo", v + 1);
    Canvas c(size, size, v % 2 ? 'B' : 'k');
    // The stars are scattered before the rocket is painted, which then covers any in its way. Two
    // may hit the same cell, so size / 2 is an upper limit.
    Rng rng(static_cast<uint64_t>(v) * 17 + 3);
    for (int k = 0; k < size / 2; ++k) {
        c.Set(rng.Below(size), rng.Below(size), 'e');
    }
    // The flames start slightly above the bottom of the body, which is painted over them and hides
    // the joint.
    c.Polygon('o', {{-0.08, 0.26}, {0.08, 0.26}, {0, 0.46}});
    c.Polygon('y', {{-0.04, 0.26}, {0.04, 0.26}, {0, 0.38}});
    c.Box(body, -0.1, -0.2, 0.1, 0.28);
    c.Polygon(trim, {{-0.1, -0.2}, {0.1, -0.2}, {0, -0.42}});
    c.Polygon(trim, {{-0.1, 0.08}, {-0.22, 0.3}, {-0.1, 0.26}});
    c.Polygon(trim, {{0.1, 0.08}, {0.22, 0.3}, {0.1, 0.26}});
    c.Disc('c', 0, -0.04, 0.055);
    return c.Finish("rocket " + std::to_string(v + 1));
}

// Sky, sun or moon, mountains with snow, hills and a lake, in five kinds of weather.
Picture Landscape(int v, int size) {
    const int mood = v % 5; // day, sunset, night, winter, autumn
    // For each mood, the colour of the upper sky and of the band from just above the middle
    // downwards.
    static constexpr std::array<std::string_view, 5> Sky{"cc", "oa", "BB", "cw", "ca"};
    // For each mood, in the order painted: mountains, their snow, far hills, near hills and lake.
    static constexpr std::array<std::string_view, 5> Land{"xwgGb", "vsGGB", "vxGkb", "xwwGc", "nwoNb"};
    const std::string_view sky = Sky[static_cast<size_t>(mood)];
    const std::string_view land = Land[static_cast<size_t>(mood)];
    Canvas c(size, size, sky[0]);
    c.Box(sky[1], -1, -0.05, 1, 1);
    // Each round of five moods moves the sun or moon 0.1 further right, from -0.25 to 0.05.
    const double sx = -0.25 + 0.1 * (v / 5 % 4);
    c.Disc(mood == 2 ? 'w' : (mood == 1 ? 'r' : 'y'), sx, mood == 1 ? -0.02 : -0.3, 0.09);
    if (mood == 2) {
        // A generator of their own keeps the stars from using up numbers of the one below, which
        // shapes the mountains. They stay in the top third of the rows.
        Rng stars(static_cast<uint64_t>(v) + 99);
        for (int k = 0; k < size / 2; ++k) {
            c.Set(stars.Below(size / 3), stars.Below(size), 'e');
        }
    }
    Rng rng(static_cast<uint64_t>(v) * 131 + 1);
    // The outline runs from left to right as valley, peak, valley, peak, and starts and ends
    // outside the board so that no side edge shows. With two peaks the valleys are at -0.5 and 0
    // and the peaks at -0.25 and 0.25. The flat base at 0.2 is hidden by the far hills, which
    // begin at 0.13 or higher.
    std::vector<std::pair<double, double>> ridge{{-0.6, 0.2}};
    const int peaks = 2 + v % 3;
    for (int k = 0; k < peaks; ++k) {
        const double x = -0.5 + (k + 0.5) / peaks;
        ridge.emplace_back(x - 0.5 / peaks, 0.05 + 0.05 * rng.Below(3));
        ridge.emplace_back(x, -0.18 - 0.04 * rng.Below(4));
    }
    ridge.emplace_back(0.6, 0.05);
    ridge.emplace_back(0.6, 0.2);
    c.Polygon(land[0], ridge);
    // Snow is the part of the same outline above -0.12, so it follows every peak.
    c.Paint(land[1], [&](double x, double y) { return y < -0.12 && Canvas::InsidePolygon(ridge, x, y); });
    // Shifts the waves of both hills from variant to variant, the near one twice as far, so their
    // crests do not move together.
    const double phase = 0.7 * v;
    c.Paint(land[2], [&](double x, double y) { return y > 0.08 + 0.05 * std::sin(8 * x + phase); });
    c.Paint(land[3], [&](double x, double y) { return y > 0.22 + 0.04 * std::sin(6 * x + 2 * phase); });
    c.Ellipse(land[4], 0.18 - 0.1 * (v % 3), 0.36, 0.2, 0.06);
    for (int k = 0; k < 2; ++k) {
        const double x = -0.38 + 0.2 * k + 0.05 * (v % 2);
        c.Polygon(mood == 4 ? 'r' : 'G', {{x, 0.05}, {x + 0.06, 0.2}, {x - 0.06, 0.2}});
    }
    static constexpr std::array<std::string_view, 5> Moods{"day", "sunset", "night", "winter", "autumn"};
    return c.Finish("mountains at " + std::string(Moods[static_cast<size_t>(mood)]) + " " +
                    std::to_string(v / 5 + 1));
}

// One row of the table: valid variants run from 0 to variants - 1, and draw takes the variant and
// then the size.
struct Family {
    std::string_view name;
    int variants;
    int minSize;
    std::function<Picture(int, int)> draw;
};

// Built on first use and kept until the program ends, so the pointers FindFamily returns stay
// valid. A variant count is also the bound that a draw function may rely on: the 36 letters match
// the 36 glyphs.
const std::vector<Family>& FamilyTable() {
    // The smallest size of each family is the one at which its details still read.
    static const std::vector<Family> table{
        {"letter", 36, 11, Letter},
        {"carpet", 32, 9, Carpet},
        {"mandala", 21, 9, Mandala},
        {"star", 10, 6, Star},
        {"snowflake", 8, 9, Snowflake},
        {"critter", 30, 9, Critter},
        {"butterfly", 12, 9, Butterfly},
        {"fish", 12, 13, Fish},
        {"face", 12, 6, Face},
        {"flower", 16, 7, Flower},
        {"tree", 10, 9, Tree},
        {"fruit", 18, 6, Fruit},
        {"mushroom", 8, 7, Mushroom},
        {"icecream", 6, 7, IceCream},
        {"heart", 8, 6, Heart},
        {"gift", 8, 7, Gift},
        {"gem", 12, 6, Gem},
        {"balloon", 6, 7, Balloon},
        {"boat", 6, 7, Boat},
        {"vehicle", 12, 13, Vehicle},
        {"house", 12, 7, House},
        {"rocket", 4, 7, Rocket},
        {"landscape", 20, 9, Landscape},
    };
    return table;
}

// The name must match exactly, including case; an unknown one gives a null pointer, which callers
// have to test.
const Family* FindFamily(std::string_view name) {
    for (const Family& family : FamilyTable()) {
        if (family.name == name) {
            return &family;
        }
    }
    return nullptr;
}

// Takes the whole text or fails, so an empty string, a leading space or a plus sign is refused. A
// minus sign passes and is left to the range checks in Make.
bool ParseInt(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

bool Motifs::IsMotifName(std::string_view name) {
    // Only looks for a slash; Make can still refuse the name.
    return name.find('/') != std::string_view::npos;
}

std::optional<Picture> Motifs::Make(std::string_view name, std::string& problem) {
    const size_t first = name.find('/');
    // The second search is skipped when there was no first slash, since npos + 1 wraps to 0 and
    // would start again at the beginning.
    const size_t second = first == std::string_view::npos ? first : name.find('/', first + 1);
    int variant = 0;
    int size = 0;
    // In "star/3/12" the slashes are at 4 and 6, which leaves "3" and "12". The first test must
    // stay in front, as it keeps substr from being called with missing positions. A further slash
    // ends up in the size text and makes it fail there.
    if (second == std::string_view::npos || !ParseInt(name.substr(first + 1, second - first - 1), variant) ||
        !ParseInt(name.substr(second + 1), size)) {
        problem = "\"" + std::string(name) + "\" is not of the form family/variant/size";
        return std::nullopt;
    }
    const Family* family = FindFamily(name.substr(0, first));
    if (!family) {
        problem = "no motif family \"" + std::string(name.substr(0, first)) + "\"";
        return std::nullopt;
    }
    if (variant < 0 || variant >= family->variants) {
        problem =
            std::string(family->name) + " has the variants 0 to " + std::to_string(family->variants - 1);
        return std::nullopt;
    }
    // The lower limit belongs to the family, while the upper one is shared by all.
    if (size < family->minSize || size > MaxSize) {
        problem = "size " + std::to_string(size) + " is outside " + std::to_string(family->minSize) + " to " +
                  std::to_string(MaxSize) + " for " + std::string(family->name);
        return std::nullopt;
    }
    // The result may have other dimensions than size: letters, fish and vehicles choose their own
    // rows or columns. The problem text is left untouched on success.
    return family->draw(variant, size);
}

std::vector<std::string> Motifs::Families() {
    std::vector<std::string> names;
    for (const Family& family : FamilyTable()) {
        names.emplace_back(family.name);
    }
    return names;
}

// An unknown family has 0 variants, so a loop over them simply does nothing.
int Motifs::VariantCount(std::string_view family) {
    const Family* found = FindFamily(family);
    return found ? found->variants : 0;
}

int Motifs::SmallestSize(std::string_view family) {
    const Family* found = FindFamily(family);
    return found ? found->minSize : 0;
}

} // namespace levelkit
