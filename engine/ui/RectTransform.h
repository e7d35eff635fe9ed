// engine::RectTransform — the placement of an interface element: a rectangle laid out in its parent's.
//
// Layout: the anchors pick a rectangle in the parent's rectangle (fractions 0..1 per axis); the size is
// that rectangle's size plus `sizeDelta`; the pivot (0..1 within the element) sits `anchoredPosition`
// away from the anchor rectangle's point at the pivot's fractions. Without a RectTransform parent the
// parent rectangle is a point at the parent's origin, so the size is `sizeDelta` alone.
//
// The Transform underneath is kept in step: its local position is the pivot's computed place (z is the
// element's own), so Position(), TransformPoint() and world corners work as for any object. Moving the
// Transform directly (SetPosition, SetLocalPosition, SetParent) is read back into `anchoredPosition`.
// The root of a screen-space canvas is driven by the canvas: it covers the screen in canvas units.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectF.h"

#include <array>
#include <optional>

namespace engine {

class Camera;
class Canvas;

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    // ---- authored layout ("anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta") -----
    const Vec2& AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(const Vec2& v);
    const Vec2& AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(const Vec2& v);
    void SetAnchors(const Vec2& min, const Vec2& max);
    const Vec2& Pivot() const { return _pivot; }
    void SetPivot(const Vec2& v); // the rectangle moves; anchoredPosition stays
    const Vec2& AnchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(const Vec2& v);
    const Vec2& SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(const Vec2& v);
    // Edges relative to the anchor rectangle's corners (lower left, upper right).
    Vec2 OffsetMin() const;
    void SetOffsetMin(const Vec2& v);
    Vec2 OffsetMax() const;
    void SetOffsetMax(const Vec2& v);
    void SetSizeWithCurrentAnchors(Axis axis, float size); // the element's size along `axis`

    // ---- computed ------------------------------------------------------------------------------------
    RectF Rect() const; // local space: the pivot at the origin
    Vec2 Size() const { return Rect().Size(); }
    // World corners: bottom left, top left, top right, bottom right. On a screen-overlay canvas world
    // units are screen pixels.
    std::array<Vec3, 4> GetWorldCorners() const;
    void GetWorldCorners(Vec3 out[4]) const;
    RectF ScreenRect() const; // pixels, origin bottom left: the bounds of the corners seen through the canvas
    Vec2 ScreenPosition() const; // the pivot on screen

    // ---- screen points -------------------------------------------------------------------------------
    // The point of this element's plane under a screen point, in local space. `camera` null: the screen
    // overlay (screen pixels are world units). Empty when the plane is edge-on or behind the camera.
    std::optional<Vec2> ScreenPointToLocalPoint(const Vec2& screen, const Camera* camera) const;
    std::optional<Vec2> ScreenPointToLocalPoint(const Vec2& screen) const; // through its canvas
    bool ContainsScreenPoint(const Vec2& screen, const Camera* camera) const;
    bool ContainsScreenPoint(const Vec2& screen) const;
    static Vec2 WorldToScreenPoint(const Camera* camera, const Vec3& world); // null camera: (x, y)

    // ---- canvas ----------------------------------------------------------------------------------------
    Canvas* GetCanvas() const;         // the nearest canvas at or above this element
    Canvas* GetRootCanvas() const;     // the outermost one
    const Camera* EventCamera() const; // the camera that sees this element (null on a screen overlay)

    // ---- layout --------------------------------------------------------------------------------------
    // Brings the Transform in line with the layout; `recursive` also does every element below. Setters
    // call it; the interface does all canvases each frame (screen size, scale and cameras change).
    void ApplyLayout(bool recursive = true);

    // The layout fields above plus "rotation" (Euler degrees) and "scale", all local.
    void Fields(FieldTable& t) override;

protected:
    void OnPlacementChanged() override;

private:
    RectF ParentRect() const;
    Vec2 AnchorReference() const; // in the parent's local space
    Vec2 AnchorReference(const RectF& parent) const;
    // This element's rectangle given its parent's (ignored when a canvas drives it).
    RectF RectWithin(const RectF& parent, const Canvas* canvas) const;
    const Canvas* DrivingCanvas() const;
    // `canvasAbove`: an ancestor holds an enabled canvas, so no canvas here is a root that drives this.
    void ApplyLayoutWithin(const RectF& parent, const Canvas* canvas, bool recursive, bool canvasAbove);

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _anchoredPosition{0, 0};
    Vec2 _sizeDelta{100, 100};
    Vec3 _appliedPosition{0, 0, 0}; // the local position the layout last set
    Ref<Transform> _layoutParent;   // the parent the layout last saw
    bool _applying = false;
};

} // namespace engine
