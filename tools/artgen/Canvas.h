// A picture being drawn: a Cairo ARGB surface with the few effects casual-game art leans on
// (gradients, soft drop shadows, glows, inner shading) and PNG output.
#pragma once

#include "Color.h"

#include <cairo.h>

#include <filesystem>
#include <functional>
#include <initializer_list>

namespace artgen {

struct ColorStop {
    double offset = 0.0; // 0..1 along the gradient
    Rgba color;
};

class Canvas {
public:
    // Builds the outline of a shape on the given context (no painting). Effects call it on scratch
    // surfaces, so it must only depend on the context it is handed.
    using PathFn = std::function<void(cairo_t*)>;

    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // ---- access ---------------------------------------------------------------------------------
    cairo_t* Cr() const { return _cr; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Ok() const; // false once Cairo reported an error on the surface or context

    // ---- sources (apply to the next fill or stroke) -----------------------------------------------
    void SetColor(Rgba c);
    void SetLinear(double x0, double y0, double x1, double y1, std::initializer_list<ColorStop> stops);
    void SetRadial(double cx, double cy, double r0, double r1, std::initializer_list<ColorStop> stops);

    // ---- painting shapes ----------------------------------------------------------------------------
    void Fill(const PathFn& path, Rgba c);
    // Strokes first and fills on top, so only the outer half of the outline shows: the unions of
    // overlapping sub-paths (plus signs, fingers, letters) keep a clean silhouette.
    void FillOutlined(const PathFn& path, Rgba fill, Rgba outline, double outlineWidth);
    void Stroke(const PathFn& path, Rgba c, double width);
    // The same two with the source last set by SetLinear or SetRadial as the fill.
    void FillSource(const PathFn& path);
    void FillSourceOutlined(const PathFn& path, Rgba outline, double outlineWidth);

    // ---- effects ------------------------------------------------------------------------------------
    // A blurred copy of the shape, offset by (dx, dy) pixels, painted under whatever comes next.
    void Shadow(const PathFn& path, double dx, double dy, int blurRadius, Rgba c);
    // The same for the shape's centre lines stroked `width` pixels wide (lettering).
    void StrokeShadow(const PathFn& path, double width, double dx, double dy, int blurRadius, Rgba c);
    // Darkening (or light) that creeps in from the shape's edges, offset by (dx, dy); gives recesses.
    void InnerShadow(const PathFn& path, double dx, double dy, int blurRadius, Rgba c);
    // A vertical gloss over the upper part of a shape: white fading out by `depth` pixels from `top`.
    void Gloss(const PathFn& path, double top, double depth, double alpha);

    // ---- output -------------------------------------------------------------------------------------
    bool WritePng(const std::filesystem::path& file) const;

private:
    // A blurred alpha mask of the shape, only as large as the shape's reach; `x` and `y` receive
    // its device position. Returns null when the shape misses the picture.
    struct Mask {
        cairo_surface_t* surface = nullptr;
        int x = 0;
        int y = 0;
    };
    Mask BlurredMask(const PathFn& path, double dx, double dy, int blurRadius, bool inverted,
                     double strokeWidth) const;
    void PaintMask(const Mask& mask, Rgba c);

    int _width = 0;
    int _height = 0;
    cairo_surface_t* _surface = nullptr;
    cairo_t* _cr = nullptr;
};

} // namespace artgen
