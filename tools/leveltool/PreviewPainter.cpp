/*
 * Paints solved boards into in-memory cairo surfaces and saves them as PNG files. WritePng draws
 * one level with shaded, rounded tiles at the sizes PreviewLayout gives, while WriteSheet packs
 * many levels into fixed squares as flat rectangles. Both read the colour index of each cell from
 * the level's complete grid, skip cells holding 0, and turn the palette colour into cairo's 0 to 1
 * range. Both end in SavePng, which also reports a surface that could not be created.
 */
#include "PreviewPainter.h"

#include "levelkit/Palette.h"
#include "levelkit/PreviewLayout.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

constexpr double Pi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

// Reads red from bits 16-23, green from 8-15 and blue from 0-7; higher bits are ignored. 0xFF9F1C
// becomes about 1.0, 0.624, 0.110.
Rgb FromHex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // A radius above half the shorter side would make the corner arcs overlap, so it is capped
    // there; a negative width or height gives radius 0.
    const double r = std::max(0.0, std::min({radius, w * 0.5, h * 0.5}));
    // Without a new sub-path, cairo would draw a line from the previous current point to the first
    // arc. The arcs then run clockwise from the top right, and cairo joins them with the straight
    // edges.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -Pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, Pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, Pi / 2, Pi);
    cairo_arc(cr, x + r, y + r, r, Pi, 1.5 * Pi);
    cairo_close_path(cr);
}

// One tile: the darker body shows below the face as a rim; the face is lit from the top.
void DrawCell(cairo_t* cr, double x, double y, double size, Rgb base) {
    const double inset = std::max(0.5, size * 0.05);
    const double w = size - 2 * inset;
    // The face is shorter than the body by this much, which leaves the dark rim at the bottom. A
    // 40-pixel tile has an inset of 2, a body of 36 and a rim of 3.2; below 8 pixels there is no
    // separate face and the dark body is the whole tile.
    const double depth = size >= 8 ? size * 0.08 : 0;
    const double radius = size * 0.2;
    const Rgb dark = Mix(base, {0, 0, 0}, 0.35);
    const Rgb light = Mix(base, {1, 1, 1}, 0.3);

    RoundedRect(cr, x + inset, y + inset, w, w, radius);
    cairo_set_source_rgb(cr, dark.r, dark.g, dark.b);
    cairo_fill(cr);
    if (depth <= 0) {
        return;
    }
    // The gradient is in drawing coordinates, not relative to the shape, so it has to be made anew
    // for each tile's position.
    cairo_pattern_t* face = cairo_pattern_create_linear(0, y + inset, 0, y + inset + w - depth);
    cairo_pattern_add_color_stop_rgb(face, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(face, 0.5, base.r, base.g, base.b);
    const Rgb low = Mix(base, {0, 0, 0}, 0.08);
    cairo_pattern_add_color_stop_rgb(face, 1, low.r, low.g, low.b);
    RoundedRect(cr, x + inset, y + inset, w, w - depth, radius);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    // The context holds its own reference to the pattern; this gives up the one from its creation,
    // which would otherwise leak with each tile.
    cairo_pattern_destroy(face);
    if (size >= 16) { // a soft gloss across the upper face
        RoundedRect(cr, x + inset + w * 0.14, y + inset + w * 0.08, w * 0.72, (w - depth) * 0.3,
                    radius * 0.6);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.28);
        cairo_fill(cr);
    }
}

bool SavePng(cairo_surface_t* surface, const std::filesystem::path& file, std::string& error) {
    // Finishes pending drawing before the pixels are read. Cairo's create functions return an
    // object in an error state rather than null, so a failed surface comes through the drawing
    // calls and shows up in the status below.
    cairo_surface_flush(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, file.string().c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace

bool PreviewPainter::WritePng(const levelkit::Level& level, const std::filesystem::path& file,
                              std::string& error) {
    const levelkit::PreviewLayout layout = levelkit::PreviewLayout::ForBoard(level.rows, level.columns);
    if (layout.width <= 0 || layout.height <= 0) {
        error = "the level has no cells";
        return false;
    }
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout.width, layout.height), &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
    cairo_t* cr = context.get();
    for (int row = 0; row < level.rows; ++row) {
        for (int column = 0; column < level.columns; ++column) {
            const int value = level.complete[level.Cell(row, column)];
            // A new ARGB32 surface starts fully transparent, so skipping a cell leaves a
            // see-through hole.
            if (value == 0) {
                continue;
            }
            DrawCell(cr, layout.CellLeft(column), layout.CellTop(row), layout.cellPixels,
                     FromHex(levelkit::Palette::ColorOfIndex(value)));
        }
    }
    return SavePng(surface.get(), file, error);
}

bool PreviewPainter::WriteSheet(const std::vector<levelkit::Level>& levels, const std::filesystem::path& file,
                                std::string& error) {
    constexpr int Square = 120;
    constexpr int PerRow = 10;
    if (levels.empty()) {
        error = "no levels";
        return false;
    }
    // Rounds up, so a partly filled last row gets its space: 23 levels need 3 rows.
    const int rows = (static_cast<int>(levels.size()) + PerRow - 1) / PerRow;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, PerRow * Square, rows * Square),
        &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
    cairo_t* cr = context.get();
    cairo_set_source_rgb(cr, 0.25, 0.27, 0.33);
    cairo_paint(cr);
    for (size_t i = 0; i < levels.size(); ++i) {
        const levelkit::Level& level = levels[i];
        // The longer side decides the cell size, within 112 of the 120 pixels; the 1 in the inner
        // max prevents division by zero for an empty level. A board of 20 rows and 14 columns gets
        // 5-pixel cells, 70 x 100 in all, and so margins of 25 at the sides and 10 above and
        // below.
        const int cell = std::max(1, (Square - 8) / std::max({level.rows, level.columns, 1}));
        const double left = static_cast<double>(i % PerRow) * Square + (Square - cell * level.columns) * 0.5;
        const double top = static_cast<double>(i / PerRow) * Square + (Square - cell * level.rows) * 0.5;
        for (int row = 0; row < level.rows; ++row) {
            for (int column = 0; column < level.columns; ++column) {
                const int value = level.complete[level.Cell(row, column)];
                if (value != 0) {
                    const Rgb c = FromHex(levelkit::Palette::ColorOfIndex(value));
                    cairo_set_source_rgb(cr, c.r, c.g, c.b);
                    cairo_rectangle(cr, left + column * cell, top + row * cell, cell, cell);
                    cairo_fill(cr);
                }
            }
        }
    }
    return SavePng(surface.get(), file, error);
}
