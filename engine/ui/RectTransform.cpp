/*
 * Turns anchors, pivot, offset and size into a rectangle and a local position for the Transform,
 * and converts between screen points and that rectangle. Setters change an authored value and call
 * ApplyLayout, which places this element and, unless only the anchored position changed, the
 * elements below it. Rect() is not cached: it is worked out through the parent chain at each call.
 * Moves made on the Transform itself come back through OnPlacementChanged, and the _applying flag
 * keeps that method from reacting to the layout's own writes.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/ComponentCast.h"
#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {
// ---- authored layout ---------------------------------------------------------------------------------

void RectTransform::SetAnchorMin(const Vec2& v) {
    _anchorMin = v;
    ApplyLayout(true);
}

void RectTransform::SetAnchorMax(const Vec2& v) {
    _anchorMax = v;
    ApplyLayout(true);
}

void RectTransform::SetAnchors(const Vec2& min, const Vec2& max) {
    _anchorMin = min;
    _anchorMax = max;
    ApplyLayout(true);
}

void RectTransform::SetPivot(const Vec2& v) {
    _pivot = v;
    ApplyLayout(true);
}

void RectTransform::SetAnchoredPosition(const Vec2& v) {
    _anchoredPosition = v;
    ApplyLayout(false); // the rectangle only moves: the children's layout within it is unchanged
}

void RectTransform::SetSizeDelta(const Vec2& v) {
    _sizeDelta = v;
    ApplyLayout(true);
}

// The pivot splits sizeDelta between the two sides: at position 0 with a sizeDelta of 100 and a
// pivot of 0.5, OffsetMin is -50 and OffsetMax is 50.
Vec2 RectTransform::OffsetMin() const {
    return _anchoredPosition - _sizeDelta * _pivot;
}

Vec2 RectTransform::OffsetMax() const {
    return _anchoredPosition + _sizeDelta * (Vec2(1) - _pivot);
}

// Moves the lower left corner and keeps the upper right one. With pivot 0.5, position 0 and
// sizeDelta 100, going from -50 to -30 gives an offset of 20, a sizeDelta of 80 and a position of
// 10, so OffsetMax is still 10 + 40 = 50.
void RectTransform::SetOffsetMin(const Vec2& v) {
    Vec2 offset = v - OffsetMin();
    _sizeDelta -= offset;
    _anchoredPosition += offset * (Vec2(1) - _pivot);
    ApplyLayout(true);
}

// The mirror of SetOffsetMin: growth goes to the upper right, and moving the pivot by its share of
// the growth keeps the lower left corner still.
void RectTransform::SetOffsetMax(const Vec2& v) {
    Vec2 offset = v - OffsetMax();
    _sizeDelta += offset;
    _anchoredPosition += offset * _pivot;
    ApplyLayout(true);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Vec2 parentSize = ParentRect().Size();
    // Solves the size formula of RectWithin for sizeDelta. In a parent 800 wide with anchors
    // 0.25..0.75, a size of 300 needs 300 - 400 = -100.
    _sizeDelta[i] = size - parentSize[i] * (_anchorMax[i] - _anchorMin[i]);
    ApplyLayout(true);
}

// ---- computed --------------------------------------------------------------------------------------------

const Canvas* RectTransform::DrivingCanvas() const {
    if (!Owner())
        return nullptr;
    for (auto& c : Owner()->Components())
        if (auto* canvas = ComponentCast<const Canvas>(c.get()); canvas && canvas->DrivesRect())
            return canvas;
    return nullptr;
}

// Rect() and ParentRect() call each other up the tree until a canvas drives the rectangle or the
// parent is not a RectTransform; the latter yields a zero rectangle at the origin.
RectF RectTransform::ParentRect() const {
    if (const Transform* up = Parent();
        const auto* parent = up ? ComponentCast<const RectTransform>(up) : nullptr)
        return parent->Rect();
    return {};
}

Vec2 RectTransform::AnchorReference() const {
    return AnchorReference(ParentRect());
}

// For a parent spanning -400..400 with anchors 0.25..0.75 and pivot 0.5, low is -200, high is 200
// and the reference is 0. With both anchors equal the pivot has no effect here.
Vec2 RectTransform::AnchorReference(const RectF& parent) const {
    Vec2 low = parent.Min() + parent.Size() * _anchorMin;
    Vec2 high = parent.Min() + parent.Size() * _anchorMax;
    return low + (high - low) * _pivot;
}

RectF RectTransform::Rect() const {
    const Canvas* canvas = DrivingCanvas();
    return RectWithin(canvas ? RectF{} : ParentRect(), canvas);
}

// A driven rectangle is centred on the origin whatever the pivot says; otherwise the origin is the
// pivot. The size is not clamped, so a sizeDelta more negative than the anchor span gives a
// negative size.
RectF RectTransform::RectWithin(const RectF& parent, const Canvas* canvas) const {
    if (canvas) {
        Vec2 size = canvas->CanvasSize();
        return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    }
    Vec2 size = parent.Size() * (_anchorMax - _anchorMin) + _sizeDelta;
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    RectF r = Rect();
    out[0] = TransformPoint({r.XMin(), r.YMin(), 0});
    out[1] = TransformPoint({r.XMin(), r.YMax(), 0});
    out[2] = TransformPoint({r.XMax(), r.YMax(), 0});
    out[3] = TransformPoint({r.XMax(), r.YMin(), 0});
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    std::array<Vec3, 4> corners;
    GetWorldCorners(corners.data());
    return corners;
}

Vec2 RectTransform::WorldToScreenPoint(const Camera* camera, const Vec3& world) {
    if (!camera)
        return {world.x, world.y};
    Vec3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
}

RectF RectTransform::ScreenRect() const {
    const Camera* cam = EventCamera();
    Vec3 corners[4];
    GetWorldCorners(corners);
    // Start inverted, so the first corner replaces both bounds. Taking the extent of the projected
    // corners also covers rotated elements, whose bounds are then larger than the element.
    Vec2 low(1e30f), high(-1e30f);
    for (auto& c : corners) {
        Vec2 s = WorldToScreenPoint(cam, c);
        low = glm::min(low, s);
        high = glm::max(high, s);
    }
    return RectF::FromMinMax(low, high);
}

Vec2 RectTransform::ScreenPosition() const {
    return WorldToScreenPoint(EventCamera(), Position());
}

// Intersects the ray under the screen point with the element's plane, then expresses the hit in
// local space, where it can be compared with Rect().
std::optional<Vec2> RectTransform::ScreenPointToLocalPoint(const Vec2& screen, const Camera* camera) const {
    Vec3 origin, direction;
    if (camera) {
        Ray ray = camera->ScreenPointToRay(screen);
        origin = ray.origin;
        direction = ray.direction;
    } else {
        origin = {screen.x, screen.y, 0};
        // Without a camera the ray runs straight along z from the pixel, as world x and y are then
        // pixels.
        direction = {0, 0, 1};
    }
    Vec3 normal = Forward();
    float denom = glm::dot(direction, normal);
    // The ray runs parallel to the plane, and dividing by this value would give a huge or infinite
    // distance.
    if (std::fabs(denom) < 1e-6f)
        return std::nullopt;
    float t = glm::dot(Position() - origin, normal) / denom;
    // A hit behind a camera is not visible. Without a camera a negative distance is fine: the
    // element may lie on either side of z = 0.
    if (camera && t < 0)
        return std::nullopt;
    Vec3 local = InverseTransformPoint(origin + direction * t);
    if (!std::isfinite(local.x) || !std::isfinite(local.y))
        return std::nullopt; // a collapsed (zero-scale) element has no plane to hit
    return Vec2(local);
}

std::optional<Vec2> RectTransform::ScreenPointToLocalPoint(const Vec2& screen) const {
    Canvas* canvas = GetCanvas();
    // A null camera would be taken for a screen overlay below, and pixels would be read as world
    // units on a canvas that stands in the world.
    if (canvas && canvas->EffectiveRenderMode() == RenderMode::WorldSpace && !canvas->EventCamera())
        return std::nullopt;
    return ScreenPointToLocalPoint(screen, EventCamera());
}

bool RectTransform::ContainsScreenPoint(const Vec2& screen, const Camera* camera) const {
    auto local = ScreenPointToLocalPoint(screen, camera);
    return local && Rect().Contains(*local);
}

bool RectTransform::ContainsScreenPoint(const Vec2& screen) const {
    auto local = ScreenPointToLocalPoint(screen);
    return local && Rect().Contains(*local);
}

Canvas* RectTransform::GetCanvas() const {
    return Owner() ? Owner()->GetComponentInParent<Canvas>() : nullptr;
}

Canvas* RectTransform::GetRootCanvas() const {
    Canvas* c = GetCanvas();
    return c ? c->RootCanvas() : nullptr;
}

const Camera* RectTransform::EventCamera() const {
    Canvas* c = GetCanvas();
    return c ? c->EventCamera() : nullptr;
}

// ---- layout
// ------------------------------------------------------------------------------------------------

void RectTransform::ApplyLayout(bool recursive) {
    // A driven element ignores its parent's rectangle, so the walk up the tree is skipped for it.
    const Canvas* canvas = DrivingCanvas();
    ApplyLayoutWithin(canvas ? RectF{} : ParentRect(), canvas, recursive, false);
}

// One pass over a tree: each element's rectangle is worked out once and handed to its children, so
// a pass costs one visit per element instead of a walk to the root for every anchor.
void RectTransform::ApplyLayoutWithin(const RectF& parent, const Canvas* canvas, bool recursive,
                                      bool canvasAbove) {
    if (_applying)
        return;
    // The Transform setters below can lead back into OnPlacementChanged, which must not mistake
    // the layout's own writes for an outside move.
    _applying = true;
    Vec3 position, scale;
    Quat rotation;
    if (canvas && canvas->DrivenPlacement(position, rotation, scale)) {
        if (Position() != position)
            SetPosition(position);
        if (Rotation() != rotation)
            SetRotation(rotation);
        // The canvas states its scale in world terms, while the Transform stores a local one: a
        // scale of 2 under a parent scale of 4 becomes 0.5. An axis whose parent scale is zero
        // takes the value undivided.
        Vec3 parentScale = Parent() ? Parent()->LossyScale() : Vec3(1);
        Vec3 local(parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                   parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                   parentScale.z != 0 ? scale.z / parentScale.z : scale.z);
        if (LocalScale() != local)
            SetLocalScale(local);
        // Read back after the writes, since the placement was set in world space and the local
        // position follows from the parent.
        _appliedPosition = LocalPosition();
    } else {
        Vec2 place = AnchorReference(parent) + _anchoredPosition;
        // Layout decides x and y only; the element's own z is carried over.
        Vec3 target(place, LocalPosition().z);
        _appliedPosition = target;
        if (LocalPosition() != target)
            SetLocalPosition(target);
    }
    // Lets OnPlacementChanged tell a new parent from a plain move.
    _layoutParent = Parent();
    _applying = false;
    if (recursive) {
        // Worked out from the arguments, not through Rect(), which would climb to the root again
        // for each element.
        RectF mine = RectWithin(parent, canvas);
        // Below an enabled canvas every canvas is a nested one, which places nothing: the elements of a
        // canvas's tree need not look at their own components for one.
        const bool childrenBelowCanvas = canvasAbove || (Owner() && Canvas::EnabledOn(Owner()));
        for (Transform* child : ChildrenList())
            if (auto* rt = ComponentCast<RectTransform>(child)) {
                const Canvas* childCanvas = childrenBelowCanvas ? nullptr : rt->DrivingCanvas();
                rt->ApplyLayoutWithin(childCanvas ? RectF{} : mine, childCanvas, true, childrenBelowCanvas);
            }
    }
}

void RectTransform::OnPlacementChanged() {
    if (_applying)
        return;
    // Sampled before anything is laid out, because ApplyLayout overwrites _layoutParent.
    const bool parentChanged = _layoutParent.Get() != Parent();
    const Vec3& local = LocalPosition();
    // Compares with what the layout last wrote, so a change of z, rotation or scale alone leaves
    // anchoredPosition as it is. If the anchor reference is at x 100 and the Transform was moved
    // to 130, anchoredPosition.x becomes 30.
    if (local.x != _appliedPosition.x || local.y != _appliedPosition.y) {
        // Someone moved the Transform itself: that is where the element now is.
        if (!DrivingCanvas())
            _anchoredPosition = Vec2(local) - AnchorReference();
        _appliedPosition = local;
    }
    // Runs after the read-back, which already measured against the new parent, so an element that
    // was moved in the process stays at its new place. If the local position did not change,
    // anchoredPosition is kept and the element is placed afresh in the new parent.
    if (parentChanged)
        ApplyLayout(true);
}

void RectTransform::Fields(FieldTable& t) {
    // Rotation and scale live in the Transform, so they pass through local copies. The position is
    // not a field, as it follows from the layout.
    Vec3 rotation = LocalEulerAngles();
    Vec3 scale = LocalScale();
    t.Add("anchorMin", _anchorMin);
    t.Add("anchorMax", _anchorMax);
    t.Add("pivot", _pivot);
    t.Add("anchoredPosition", _anchoredPosition);
    t.Add("sizeDelta", _sizeDelta);
    t.Add("rotation", rotation);
    t.Add("scale", scale);
    if (t.GetMode() == FieldTable::Mode::Read) {
        // Keeps the two setters from starting a layout or a read-back in the middle of the read;
        // the layout runs once below, when the values are complete.
        _applying = true;
        SetLocalEulerAngles(rotation);
        SetLocalScale(scale);
        _applying = false;
        // A canvas on this object has not read its own fields yet (its mode decides whether it places
        // this rectangle); it lays the tree out when it is enabled.
        if (!GetComponent<Canvas>())
            ApplyLayout(true);
    }
}

} // namespace engine
