/*
 * Wraps a Cairo image surface and its context and paints shapes given as path functions, either
 * directly or through blurred alpha masks. A direct painter clears the current path, selects the
 * winding rule, runs the path function and then fills or strokes. For the shadow effects,
 * BlurredMask replays the path on a small scratch surface and blurs it, and PaintMask lays the
 * colour through it and frees it. The context carries state between calls: SetLinear and SetRadial
 * leave a source for the next fill, which the effects preserve by save and restore, while Fill,
 * FillOutlined and Stroke replace it.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace artgen {

namespace {

void AddStops(cairo_pattern_t* pattern, std::initializer_list<ColorStop> stops) {
    for (const ColorStop& s : stops) {
        cairo_pattern_add_color_stop_rgba(pattern, s.offset, s.color.r, s.color.g, s.color.b, s.color.a);
    }
}

// One box pass along a line of `count` samples `step` bytes apart; samples outside read as `edge`.
void BoxLine(uint8_t* line, int count, int step, int radius, int edge, std::vector<int>& scratch) {
    // The pass writes over its own input, so the window sums read this untouched copy. With radius
    // 1, edge 0 and samples 0, 255, 0, the sum is 255 at all three positions and each becomes (255
    // + 1) / 3 = 85.
    scratch.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        scratch[static_cast<size_t>(i)] = line[i * step];
    }
    auto at = [&](int i) { return (i < 0 || i >= count) ? edge : scratch[static_cast<size_t>(i)]; };
    int window = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        sum += at(i);
    }
    for (int i = 0; i < count; ++i) {
        line[i * step] = static_cast<uint8_t>((sum + window / 2) / window);
        // Slides the window one sample: the one entering on the right is added and the one leaving
        // on the left dropped, so the cost per sample does not grow with the radius.
        sum += at(i + radius + 1) - at(i - radius);
    }
}

// Three box passes per axis approximate a Gaussian closely enough for shadows and glows.
void BlurA8(cairo_surface_t* mask, int radius, int edge) {
    if (radius <= 0) {
        return;
    }
    cairo_surface_flush(mask);
    uint8_t* data = cairo_image_surface_get_data(mask);
    int w = cairo_image_surface_get_width(mask);
    int h = cairo_image_surface_get_height(mask);
    int stride = cairo_image_surface_get_stride(mask);
    // Halved because three passes add up: radius 10 gives passes of 5 that reach 15 pixels, within
    // the 22 pixels of margin BlurredMask adds. Radius 1 would halve to 0, so 1 is the least.
    int passRadius = std::max(1, radius / 2);
    std::vector<int> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            BoxLine(data + y * stride, w, 1, passRadius, edge, scratch);
        }
        for (int x = 0; x < w; ++x) {
            BoxLine(data + x, h, stride, passRadius, edge, scratch);
        }
    }
    cairo_surface_mark_dirty(mask);
}

} // namespace

Canvas::Canvas(int width, int height) : _width(width), _height(height) {
    _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    _cr = cairo_create(_surface);
    cairo_set_antialias(_cr, CAIRO_ANTIALIAS_BEST);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
}

Canvas::~Canvas() {
    cairo_destroy(_cr);
    cairo_surface_destroy(_surface);
}

bool Canvas::Ok() const {
    return cairo_status(_cr) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_status(_surface) == CAIRO_STATUS_SUCCESS;
}

void Canvas::SetColor(Rgba c) {
    cairo_set_source_rgba(_cr, c.r, c.g, c.b, c.a);
}

void Canvas::SetLinear(double x0, double y0, double x1, double y1, std::initializer_list<ColorStop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    AddStops(p, stops);
    cairo_set_source(_cr, p);
    // cairo_set_source takes its own reference, so dropping ours leaves the gradient alive in the
    // context. Its coordinates are fixed to the transformation in force at that call.
    cairo_pattern_destroy(p);
}

void Canvas::SetRadial(double cx, double cy, double r0, double r1, std::initializer_list<ColorStop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
    AddStops(p, stops);
    cairo_set_source(_cr, p);
    cairo_pattern_destroy(p);
}

void Canvas::Fill(const PathFn& path, Rgba c) {
    cairo_new_path(_cr);
    cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_WINDING);
    path(_cr);
    SetColor(c);
    cairo_fill(_cr);
}

void Canvas::FillOutlined(const PathFn& path, Rgba fill, Rgba outline, double outlineWidth) {
    cairo_new_path(_cr);
    cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_WINDING);
    path(_cr);
    SetColor(outline);
    // Half of a stroke lies inside the path and gets covered by the fill, so the width is doubled:
    // an outline of 5 strokes 10 and leaves 5 showing.
    cairo_set_line_width(_cr, outlineWidth * 2.0);
    cairo_stroke_preserve(_cr);
    SetColor(fill);
    cairo_fill(_cr);
}

void Canvas::FillSource(const PathFn& path) {
    cairo_new_path(_cr);
    cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_WINDING);
    path(_cr);
    cairo_fill(_cr);
}

void Canvas::FillSourceOutlined(const PathFn& path, Rgba outline, double outlineWidth) {
    // SetColor below replaces the context's source; this extra reference keeps the gradient alive
    // until it is set again for the fill.
    cairo_pattern_t* fill = cairo_pattern_reference(cairo_get_source(_cr));
    cairo_new_path(_cr);
    cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_WINDING);
    path(_cr);
    SetColor(outline);
    cairo_set_line_width(_cr, outlineWidth * 2.0);
    cairo_stroke_preserve(_cr);
    cairo_set_source(_cr, fill);
    cairo_fill(_cr);
    cairo_pattern_destroy(fill);
}

void Canvas::Stroke(const PathFn& path, Rgba c, double width) {
    cairo_new_path(_cr);
    cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_WINDING);
    path(_cr);
    SetColor(c);
    cairo_set_line_width(_cr, width);
    cairo_stroke(_cr);
}

Canvas::Mask Canvas::BlurredMask(const PathFn& path, double dx, double dy, int blurRadius, bool inverted,
                                 double strokeWidth) const {
    // Device-space reach of the shape, so the blur only touches the pixels it can change; on a
    // full-screen picture this is the difference between milliseconds and seconds per effect.
    cairo_save(_cr);
    cairo_new_path(_cr);
    cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_WINDING);
    path(_cr);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (strokeWidth > 0) {
        cairo_set_line_width(_cr, strokeWidth);
        cairo_stroke_extents(_cr, &x0, &y0, &x1, &y1);
    } else {
        cairo_fill_extents(_cr, &x0, &y0, &x1, &y1);
    }
    // Under a rotation the user-space box turns too, so all four corners are mapped to find the
    // upright device box.
    double cornersX[4] = {x0, x1, x0, x1}, cornersY[4] = {y0, y0, y1, y1};
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(_cr, &cornersX[i], &cornersY[i]);
        minX = std::min(minX, cornersX[i]);
        maxX = std::max(maxX, cornersX[i]);
        minY = std::min(minY, cornersY[i]);
        maxY = std::max(maxY, cornersY[i]);
    }
    cairo_matrix_t matrix;
    cairo_get_matrix(_cr, &matrix);
    // cairo_restore does not bring back the path, so it is cleared by hand.
    cairo_new_path(_cr);
    cairo_restore(_cr);

    int spread = 2 * blurRadius + 2;
    // The box covers the shape both in place and moved by (dx, dy), since InnerShadow paints over
    // the unmoved shape, and is then cut to the picture.
    int bx = std::max(0, static_cast<int>(std::floor(std::min(minX, minX + dx))) - spread);
    int by = std::max(0, static_cast<int>(std::floor(std::min(minY, minY + dy))) - spread);
    int ex = std::min(_width, static_cast<int>(std::ceil(std::max(maxX, maxX + dx))) + spread);
    int ey = std::min(_height, static_cast<int>(std::ceil(std::max(maxY, maxY + dy))) + spread);
    if (ex <= bx || ey <= by) {
        return {};
    }

    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, ex - bx, ey - by);
    cairo_t* m = cairo_create(mask);
    cairo_set_antialias(m, CAIRO_ANTIALIAS_BEST);
    cairo_set_line_cap(m, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m, CAIRO_LINE_JOIN_ROUND);
    if (inverted) {
        cairo_set_source_rgba(m, 0, 0, 0, 1);
        cairo_paint(m);
        cairo_set_operator(m, CAIRO_OPERATOR_CLEAR);
    }
    // The offset is applied after the caller's matrix, so dx and dy stay picture pixels even in a
    // rotated or scaled frame.
    cairo_translate(m, dx - bx, dy - by);
    cairo_transform(m, &matrix);
    path(m);
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    if (strokeWidth > 0) {
        // The width is in the caller's user space, as it would be for a stroke on the picture.
        cairo_set_line_width(m, strokeWidth);
        cairo_stroke(m);
    } else {
        cairo_fill(m);
    }
    cairo_destroy(m);
    // An inverted mask is solid outside the shape, so samples past its border count as 255; with 0
    // the shading would fade along the border.
    BlurA8(mask, blurRadius, inverted ? 255 : 0);
    return {mask, bx, by};
}

// Takes over the mask's surface and destroys it, so a mask can be painted only once. The identity
// matrix is needed because x and y are device pixels.
void Canvas::PaintMask(const Mask& mask, Rgba c) {
    cairo_save(_cr);
    cairo_identity_matrix(_cr);
    SetColor(c);
    cairo_mask_surface(_cr, mask.surface, mask.x, mask.y);
    cairo_restore(_cr);
    cairo_surface_destroy(mask.surface);
}

void Canvas::Shadow(const PathFn& path, double dx, double dy, int blurRadius, Rgba c) {
    Mask mask = BlurredMask(path, dx, dy, blurRadius, false, 0);
    if (mask.surface) {
        PaintMask(mask, c);
    }
}

void Canvas::StrokeShadow(const PathFn& path, double width, double dx, double dy, int blurRadius, Rgba c) {
    Mask mask = BlurredMask(path, dx, dy, blurRadius, false, width);
    if (mask.surface) {
        PaintMask(mask, c);
    }
}

void Canvas::InnerShadow(const PathFn& path, double dx, double dy, int blurRadius, Rgba c) {
    Mask mask = BlurredMask(path, dx, dy, blurRadius, true, 0);
    if (!mask.surface) {
        return;
    }
    cairo_save(_cr);
    cairo_new_path(_cr);
    cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_WINDING);
    path(_cr);
    // The clip is taken in the caller's frame before PaintMask resets the matrix; it confines the
    // mask, which is solid outside the shape, to the inside.
    cairo_clip(_cr);
    PaintMask(mask, c);
    cairo_restore(_cr);
}

void Canvas::Gloss(const PathFn& path, double top, double depth, double alpha) {
    cairo_save(_cr);
    cairo_new_path(_cr);
    cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_WINDING);
    path(_cr);
    cairo_clip(_cr);
    // With alpha 0.35 the white starts at 0.35, is down to about 0.12 at 55 percent of the depth
    // and ends at 0.
    SetLinear(0, top, 0, top + depth, {{0.0, White(alpha)}, {0.55, White(alpha * 0.35)}, {1.0, White(0.0)}});
    cairo_rectangle(_cr, -1e4, top, 2e4, depth);
    cairo_fill(_cr);
    cairo_restore(_cr);
}

bool Canvas::WritePng(const std::filesystem::path& file) const {
    if (!Ok()) {
        return false;
    }
    cairo_surface_flush(_surface);
    return cairo_surface_write_to_png(_surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace artgen
