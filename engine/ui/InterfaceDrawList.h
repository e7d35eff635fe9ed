// engine::InterfaceDrawList — what the interface looks like this frame, in drawing order, for a
// back-end to draw (and for tests to inspect).
//
// One batch per canvas that draws on its own, bottom first; within a batch the items bottom first.
// An item is one graphic: its colour with tints and fade groups applied, its texture (null = plain
// white), material, and either textured rectangles in the graphic's local space or, for text, the
// label whose Layout() gives the lines. `localToWorld` places both; a batch's `camera` (null for
// overlays, whose world units are screen pixels) projects them. Fully transparent graphics are left out,
// and so are graphics below a RectMask that lie wholly outside it; the others carry its clip rectangle.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <vector>

namespace engine {

class TextLabel;

struct InterfaceDrawItem {
    const Graphic* graphic = nullptr;
    const TextLabel* text = nullptr; // set for text items
    engine::Color color;             // Graphic::DrawColor()
    engine::Color outlineColor;      // text with an outline: its colour, faded like the text
    std::shared_ptr<Texture> texture;
    std::shared_ptr<MaterialParams> material;
    std::vector<InterfaceQuad> quads; // local space; empty for text
    Mat4 localToWorld{1.0f};
    bool clipped = false; // below a RectMask: drawn only inside `clip`
    RectF clip;           // screen pixels, origin bottom left
};

struct InterfaceCanvasBatch {
    const Canvas* canvas = nullptr;
    RenderMode mode =
        RenderMode::ScreenSpaceOverlay; // as effective (a camera canvas without camera: overlay)
    const Camera* camera = nullptr;
    int sortingOrder = 0;
    std::vector<InterfaceDrawItem> items;
};

class InterfaceDrawList {
public:
    static std::vector<InterfaceCanvasBatch> Build();
    // The same into `out`, reusing its batches, items and quad lists: what a drawer calls every frame.
    static void Build(std::vector<InterfaceCanvasBatch>& out);
    // Where a local point of an item lands in world space (screen pixels on an overlay).
    static Vec3 ToWorld(const InterfaceDrawItem& item, const Vec2& local);
};

} // namespace engine
