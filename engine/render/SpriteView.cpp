/*
 * Turns a sprite, its flips and its draw mode into rectangles, bounds and triangles, and keeps a
 * list of the enabled views. DrawnSize and the pivot place the rectangle; LocalQuads cuts it into
 * one or up to nine pieces, and AppendVertices moves those into world space as triangles. Flips
 * are applied to positions and leave the texture coordinates alone. The sort key packs layer and
 * order into one integer.
 */
#include "engine/render/SpriteView.h"

#include "engine/core/Transform.h"
#include "engine/render/LiveList.h"
#include "engine/render/SortingLayers.h"

#include <algorithm>

namespace engine {
namespace {
// A function-local static is built on first use, so the list exists whenever the first view is
// enabled.
LiveList<SpriteView>& LiveSprites() {
    static LiveList<SpriteView> live;
    return live;
}
} // namespace

const std::vector<SpriteView*>& SpriteView::Enabled() {
    return LiveSprites().Items();
}

void SpriteView::OnEnable() {
    LiveSprites().Add(this);
}

// The list holds plain pointers, so a view has to leave it before it is destroyed.
void SpriteView::OnDisable() {
    LiveSprites().Remove(this);
}

void SpriteView::Fields(FieldTable& t) {
    t.Add("sprite", sprite);
    t.Add("color", color);
    t.Add("flipX", flipX);
    t.Add("flipY", flipY);
    t.Add("sortingLayerName", sortingLayerName);
    t.Add("sortingOrder", sortingOrder);
    t.Add("visible", visible);
    t.Add("drawMode", drawMode);
    t.Add("size", size);
}

// The layer fills the high 32 bits and the shifted order the low 32. Order -1 becomes 0x7FFFFFFF
// and order 0 becomes 0x80000000, so -1 sorts first, yet any order on layer 1 sorts after every
// order on layer 0. The sum is made in 64 bits because a positive order would overflow an int.
std::uint64_t SpriteView::MakeSortKey(int layerIndex, int sortingOrder) {
    // Shift the order into unsigned range so negative orders sort below positive ones.
    auto order = static_cast<std::uint32_t>(static_cast<std::int64_t>(sortingOrder) + 0x80000000LL);
    return (static_cast<std::uint64_t>(std::max(layerIndex, 0)) << 32) | order;
}

bool SpriteView::IsDrawn() const {
    return visible && sprite && IsActiveAndEnabled();
}

Vec2 SpriteView::DrawnSize() const {
    if (drawMode == SpriteDrawMode::Sliced)
        return size;
    return sprite ? sprite->Size() : Vec2(0, 0);
}

Vec2 SpriteView::LocalMin() const {
    Vec2 pivot = sprite ? sprite->pivot : Vec2(0.5f, 0.5f);
    Vec2 s = DrawnSize();
    Vec2 lo = -pivot * s, hi = lo + s;
    // Mirroring around the pivot swaps the ends as well as their signs. With pivot 0.25 and width
    // 4 the span is -1 to 3; flipped it is -3 to 1, so the minimum comes from -hi.
    return {flipX ? -hi.x : lo.x, flipY ? -hi.y : lo.y};
}

Vec2 SpriteView::LocalMax() const {
    Vec2 pivot = sprite ? sprite->pivot : Vec2(0.5f, 0.5f);
    Vec2 s = DrawnSize();
    Vec2 lo = -pivot * s, hi = lo + s;
    return {flipX ? -lo.x : hi.x, flipY ? -lo.y : hi.y};
}

Vec2 SpriteView::LocalCenter() const {
    Vec2 pivot = sprite ? sprite->pivot : Vec2(0.5f, 0.5f);
    Vec2 s = DrawnSize();
    Vec2 lo = -pivot * s, hi = lo + s;
    Vec2 c = (lo + hi) * 0.5f;
    return {flipX ? -c.x : c.x, flipY ? -c.y : c.y};
}

Bounds SpriteView::WorldBounds() const {
    Vec2 lo = LocalMin(), hi = LocalMax();
    Bounds local = Bounds::FromMinMax({lo.x, lo.y, 0}, {hi.x, hi.y, 0});
    return local.Transformed(GetTransform()->LocalToWorld());
}

namespace {

// The cut lines of one axis: local positions and texture pixels, 2 for Simple, 4 for Sliced.
struct Cuts {
    float pos[4];
    float px[4];
    int count;
};

// Maps one axis from texture pixels to local units. A sliced axis from -1 with length 2 and
// borders of 50 pixels at 100 pixels per unit is cut at -1, -0.5, 0.5 and 1.
Cuts AxisCuts(float lo, float length, float rectStart, float rectLength, float borderLo, float borderHi,
              float pixelsPerUnit, bool sliced) {
    if (!sliced)
        return {{lo, lo + length}, {rectStart, rectStart + rectLength}, 2};
    float a = borderLo / pixelsPerUnit, b = borderHi / pixelsPerUnit;
    // Borders of 1 and 1 on a length of 1 give k = 0.5, so they meet in the middle. The pixel cuts
    // stay as they are: the border art is squeezed, not cropped.
    if (a + b > length && a + b > 0) {
        // Too small for both borders: shrink them together rather than overlap.
        float k = length / (a + b);
        a *= k;
        b *= k;
    }
    return {{lo, lo + a, lo + length - b, lo + length},
            {rectStart, rectStart + borderLo, rectStart + rectLength - borderHi, rectStart + rectLength},
            4};
}

} // namespace

// Each pair of neighbouring cuts on both axes makes a cell: 1 by 1 for Simple and at most 3 by 3
// for Sliced, which is why MaxQuads entries are enough.
int SpriteView::LocalQuads(SpriteQuad (&out)[MaxQuads]) const {
    if (!sprite)
        return 0;
    const Sprite& sp = *sprite;
    bool sliced = drawMode == SpriteDrawMode::Sliced;
    Vec2 s = DrawnSize();
    Vec2 lo = -sp.pivot * s;
    Cuts xs =
        AxisCuts(lo.x, s.x, sp.rect.x, sp.rect.width, sp.border.x, sp.border.z, sp.pixelsPerUnit, sliced);
    Cuts ys =
        AxisCuts(lo.y, s.y, sp.rect.y, sp.rect.height, sp.border.y, sp.border.w, sp.pixelsPerUnit, sliced);
    float texW = sp.texture ? static_cast<float>(std::max(1, sp.texture->width)) : 1.f;
    float texH = sp.texture ? static_cast<float>(std::max(1, sp.texture->height)) : 1.f;
    const float fx = flipX ? -1.f : 1.f, fy = flipY ? -1.f : 1.f;
    int count = 0;
    for (int iy = 0; iy + 1 < ys.count; ++iy)
        for (int ix = 0; ix + 1 < xs.count; ++ix) {
            // Tested before the flip signs are applied, since a flipped cell runs from high to
            // low.
            if (xs.pos[ix + 1] - xs.pos[ix] <= 0 || ys.pos[iy + 1] - ys.pos[iy] <= 0)
                continue; // a border of zero width
            // Pixel rects count y from the bottom; texture rows (and uv) from the top.
            out[count++] = {{xs.pos[ix] * fx, ys.pos[iy] * fy},
                            {xs.pos[ix + 1] * fx, ys.pos[iy + 1] * fy},
                            {xs.px[ix] / texW, 1.f - ys.px[iy] / texH},
                            {xs.px[ix + 1] / texW, 1.f - ys.px[iy + 1] / texH}};
        }
    return count;
}

void SpriteView::AppendVertices(std::vector<SpriteVertex>& out) const {
    SpriteQuad quads[MaxQuads];
    const int count = LocalQuads(quads);
    if (count == 0)
        return;
    const Mat4& m = GetTransform()->LocalToWorld();
    // One flip mirrors the quad, so swap the winding back to face the camera.
    bool mirrored = flipX != flipY;
    // The w of 1 lets the matrix's translation take effect.
    auto vertex = [&](float x, float y, float u, float v) {
        return SpriteVertex{Vec3(m * Vec4(x, y, 0, 1)), {u, v}, color};
    };
    for (int i = 0; i < count; ++i) {
        const SpriteQuad& q = quads[i];
        // The corner names hold before flips; with flipX, bl lies to the right of br.
        SpriteVertex bl = vertex(q.p0.x, q.p0.y, q.uv0.x, q.uv0.y),
                     br = vertex(q.p1.x, q.p0.y, q.uv1.x, q.uv0.y),
                     tr = vertex(q.p1.x, q.p1.y, q.uv1.x, q.uv1.y),
                     tl = vertex(q.p0.x, q.p1.y, q.uv0.x, q.uv1.y);
        // Two flips together amount to a half turn, which keeps the winding, so only a single flip
        // takes the swapped order.
        if (mirrored)
            out.insert(out.end(), {bl, tr, br, bl, tl, tr});
        else
            out.insert(out.end(), {bl, br, tr, bl, tr, tl});
    }
}

std::vector<SpriteVertex> SpriteView::Vertices() const {
    std::vector<SpriteVertex> out;
    AppendVertices(out);
    return out;
}

bool SpriteView::SetAnimatedFloat(std::string_view property, float value) {
    float* channel = AnimatedColorChannel(color, property);
    if (!channel)
        return false;
    *channel = value;
    return true;
}

std::optional<float> SpriteView::GetAnimatedFloat(std::string_view property) const {
    // AnimatedColorChannel hands back a writable pointer into the colour it is given, so this
    // const method passes a copy.
    Color copy = color;
    if (float* channel = AnimatedColorChannel(copy, property))
        return *channel;
    return std::nullopt;
}

} // namespace engine
