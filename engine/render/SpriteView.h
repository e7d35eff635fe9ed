// engine::SpriteView — draws a sprite in the world, on a sorting layer, with a tint and flips.
//
// The drawn rectangle lies in the object's local XY plane around the sprite's pivot; it is the
// sprite's own size (pixels / pixels per unit) in Simple mode and `size` in Sliced mode (nine-slice:
// the sprite's borders keep their size, the middle stretches). Views are drawn by sorting layer
// (SortingLayers order), then by sorting order, lower first; ties go to the farther view.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/FieldTable.h"
#include "engine/render/AnimatableProperties.h"
#include "engine/render/Bounds.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class SpriteDrawMode { Simple = 0, Sliced = 1 };

template <> struct EnumNames<SpriteDrawMode> {
    static const std::vector<std::pair<SpriteDrawMode, const char*>>& Get() {
        static const std::vector<std::pair<SpriteDrawMode, const char*>> names{
            {SpriteDrawMode::Simple, "Simple"}, {SpriteDrawMode::Sliced, "Sliced"}};
        return names;
    }
};

// One corner of a drawn triangle: world position, texture coordinate and tint.
struct SpriteVertex {
    Vec3 position{0, 0, 0};
    Vec2 uv{0, 0}; // (0, 0) is the texture's top-left pixel, the order Texture stores its rows in
    Color color;
};

// One drawn rectangle in the view's local plane, flips applied: its corners go (x0, y0), (x1, y0),
// (x1, y1), (x0, y1) around it (a flip reverses the winding), with uv0 at the first corner and uv1 at
// the third, uv as in SpriteVertex.
struct SpriteQuad {
    Vec2 p0{0, 0}, p1{0, 0};
    Vec2 uv0{0, 0}, uv1{0, 0};
};

class SpriteView : public Component, public AnimatableProperties {
public:
    // ---- authored ------------------------------------------------------------------------------------
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White(); // multiplies the sprite's pixels
    bool flipX = false;           // mirrors around the pivot
    bool flipY = false;
    std::string sortingLayerName = SortingLayers::DefaultName;
    int sortingOrder = 0;
    bool visible = true;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    Vec2 size{1, 1}; // world units of the drawn rectangle in Sliced mode

    void Fields(FieldTable& t) override;

    // ---- drawing order -------------------------------------------------------------------------------
    // Unknown layer names draw on Default. Kept between calls; asked again when `sortingLayerName` or
    // the layer list changes.
    int SortingLayerIndex() const { return _layer.Index(sortingLayerName); }
    std::uint64_t SortKey() const { return MakeSortKey(SortingLayerIndex(), sortingOrder); }
    // Layer position first, sorting order second: a plain comparison of keys gives the drawing order.
    static std::uint64_t MakeSortKey(int layerIndex, int sortingOrder);

    // ---- geometry ------------------------------------------------------------------------------------
    bool IsDrawn() const;   // visible, active and enabled, with a sprite
    Vec2 DrawnSize() const; // local units before the object's scale
    Vec2 LocalMin() const;  // the drawn rectangle in local space (after flips)
    Vec2 LocalMax() const;
    Vec2 LocalCenter() const;   // of the drawn rectangle
    Bounds WorldBounds() const; // around the drawn rectangle; a point at the object without a sprite
    // Appends the drawn triangles (6 vertices per quad; 9 quads when sliced) in world space.
    void AppendVertices(std::vector<SpriteVertex>& out) const;
    std::vector<SpriteVertex> Vertices() const;
    static constexpr int MaxQuads = 9;
    // The drawn rectangles in local space (a drawer places them with the object's matrix). Returns
    // how many were written: none without a sprite, and none for a slice of zero width.
    int LocalQuads(SpriteQuad (&out)[MaxQuads]) const;

    // ---- every enabled view ----------------------------------------------------------------------------
    static const std::vector<SpriteView*>& Enabled(); // in the order they were enabled

    // ---- animation ("color.r|g|b|a", "alpha") -------------------------------------------------------------
    bool SetAnimatedFloat(std::string_view property, float value) override;
    std::optional<float> GetAnimatedFloat(std::string_view property) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    mutable SortingLayers::Resolved _layer;
};

} // namespace engine
