/*
 * Scrolls a content rectangle inside a view by dragging, by the wheel or by a normalized position.
 * The input paths work out a wanted content position, CalculateOffset tells how far it must shift
 * back to cover the view, and SetContentPosition writes the axes that may move. While a pointer
 * drags, OnLateUpdate measures the content's speed; after the release it uses that speed to glide,
 * or springs back from an end. Code that makes the content jump clears _velocity and resets
 * _previousPosition, so the jump is not taken for drag motion.
 */
#include "engine/ui/ScrollView.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Below this speed (units per second) a glide or a spring-back has ended.
constexpr float RestSpeed = 1.f;
// A drag that moves less than this per frame for this long is at rest.
constexpr float StillDistance = 0.5f;
constexpr float StillSeconds = 0.1f;

// How far content pulled `overStretching` past an end shows: less and less the further it goes, never
// more than the view's size.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0)
        return 0;
    // In a view of 100, a pull of 100 shows 1 - 1/1.55 of the view, about 35.5, and a pull of 1000
    // about 84.6. The last factor restores the sign that abs removed.
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.f : 1.f);
}

// A critically damped spring towards `target` that takes about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps omega finite when the elasticity is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // The two tests agree in both directions: coming from below, the output is above the target;
    // coming from above, it is at or under it.
    if ((target - current > 0) == (output > target)) { // passed the target: stop on it
        output = target;
        velocity = 0;
    }
    return output;
}

// An object counts as below itself, so a graphic on the scroll view's own object qualifies.
bool IsBelow(const SceneObject* object, const SceneObject* root) {
    for (const SceneObject* o = object; o; o = o->Parent())
        if (o == root)
            return true;
    return false;
}

} // namespace

void ScrollView::Fields(FieldTable& t) {
    t.Add("content", content);
    t.Add("viewport", viewport);
    t.Add("horizontal", horizontal);
    t.Add("vertical", vertical);
    t.Add("movementType", movementType);
    t.Add("elasticity", elasticity);
    t.Add("inertia", inertia);
    t.Add("decelerationRate", decelerationRate);
    t.Add("scrollSensitivity", scrollSensitivity);
}

// ---- geometry ---------------------------------------------------------------------------------------------

RectTransform* ScrollView::View() const {
    if (RectTransform* v = viewport.Get())
        return v;
    return dynamic_cast<RectTransform*>(Owner()->GetTransform());
}

RectF ScrollView::ViewBounds() const {
    RectTransform* view = View();
    return view ? view->Rect() : RectF();
}

// Measured in the view's local space, so it can be compared directly with ViewBounds(). It covers
// the content and its active direct children; deeper descendants do not count. Without content or
// a view it returns the view's bounds, which makes offsets and hidden lengths zero.
RectF ScrollView::ContentBounds() const {
    RectTransform* c = content.Get();
    RectTransform* view = View();
    if (!c || !view)
        return ViewBounds();
    Vec2 min(std::numeric_limits<float>::max()), max(std::numeric_limits<float>::lowest());
    auto include = [&](const RectTransform* rect) {
        for (const Vec3& corner : rect->GetWorldCorners()) {
            // Going through world corners takes the content's scale and rotation into account.
            const Vec2 local(view->InverseTransformPoint(corner));
            min = glm::min(min, local);
            max = glm::max(max, local);
        }
    };
    include(c);
    for (SceneObject* child : c->Owner()->Children())
        if (child->ActiveSelf())
            if (auto* rect = dynamic_cast<const RectTransform*>(child->GetTransform()))
                include(rect);
    // Content smaller than the view counts as the view's size, grown around the content's pivot, so a
    // short text stays where it was laid out.
    const Vec2 viewSize = ViewBounds().Size();
    for (int axis = 0; axis < 2; ++axis) {
        // With a view 300 high, content 100 high and a pivot y of 1, the missing 200 all goes
        // below the content, so its top edge stays put.
        const float missing = viewSize[axis] - (max[axis] - min[axis]);
        if (missing > 0) {
            min[axis] -= missing * c->Pivot()[axis];
            max[axis] += missing * (1 - c->Pivot()[axis]);
        }
    }
    return RectF::FromMinMax(min, max);
}

// The shift that would bring the content back over the view if it first moved by `delta`. With a
// view spanning 0..100 and content -20..180, a delta of 30 leaves the left edge at 10, so the
// result is -10. It is zero on an axis that is switched off and for unrestricted movement.
Vec2 ScrollView::CalculateOffset(const Vec2& delta) const {
    Vec2 offset(0.f);
    if (movementType == MovementType::Unrestricted)
        return offset;
    const RectF view = ViewBounds();
    const RectF bounds = ContentBounds();
    const Vec2 min = bounds.Min() + delta, max = bounds.Max() + delta;
    if (horizontal) {
        if (min.x > view.XMin())
            offset.x = view.XMin() - min.x;
        else if (max.x < view.XMax())
            offset.x = view.XMax() - max.x;
    }
    if (vertical) { // the top end wins when both are inside
        if (max.y < view.YMax())
            offset.y = view.YMax() - max.y;
        else if (min.y > view.YMin())
            offset.y = view.YMin() - min.y;
    }
    return offset;
}

// The correction with its sign turned: how far the content currently is past an end.
Vec2 ScrollView::Overshoot() const {
    return -CalculateOffset(Vec2(0.f));
}

Vec2 ScrollView::ContentPosition() const {
    RectTransform* c = content.Get();
    return c ? c->AnchoredPosition() : Vec2(0.f);
}

void ScrollView::SetContentPosition(Vec2 position) {
    RectTransform* c = content.Get();
    if (!c)
        return;
    // Switched-off axes keep their present value, and an unchanged position is not written, which
    // spares a layout pass.
    const Vec2 now = c->AnchoredPosition();
    if (!horizontal)
        position.x = now.x;
    if (!vertical)
        position.y = now.y;
    if (position != now)
        c->SetAnchoredPosition(position);
}

// The share of the hidden length that lies before the view: with a view of 0..100 and content of
// -50..250, 200 is hidden and the result is 50 / 200 = 0.25. Vertically 1 is the top, so content
// that fits reports the top, and horizontally 0, the left end.
float ScrollView::Normalized(int axis) const {
    const RectF view = ViewBounds(), bounds = ContentBounds();
    const float hidden = bounds.Size()[axis] - view.Size()[axis];
    if (hidden <= 0)
        return axis == 1 ? 1.f : 0.f;
    return (view.Min()[axis] - bounds.Min()[axis]) / hidden;
}

void ScrollView::SetNormalized(int axis, float value) {
    const RectF view = ViewBounds(), bounds = ContentBounds();
    const float hidden = bounds.Size()[axis] - view.Size()[axis];
    if (hidden <= 0)
        return;
    // Inverts Normalized: in the same example 0.25 asks for a content minimum of 0 - 0.25 * 200 =
    // -50. The anchored position then shifts by the difference from the present minimum.
    const float wantedMin = view.Min()[axis] - std::clamp(value, 0.f, 1.f) * hidden;
    Vec2 position = ContentPosition();
    position[axis] += wantedMin - bounds.Min()[axis];
    // A glide still running would carry the content away from the requested place.
    _velocity = Vec2(0.f);
    const bool h = horizontal, v = vertical;
    horizontal = horizontal || axis == 0; // placing an axis works even when dragging along it is off
    vertical = vertical || axis == 1;
    SetContentPosition(position);
    horizontal = h;
    vertical = v;
    _previousPosition = ContentPosition();
}

float ScrollView::VerticalNormalizedPosition() const {
    return Normalized(1);
}
void ScrollView::SetVerticalNormalizedPosition(float value) {
    SetNormalized(1, value);
}
float ScrollView::HorizontalNormalizedPosition() const {
    return Normalized(0);
}
void ScrollView::SetHorizontalNormalizedPosition(float value) {
    SetNormalized(0, value);
}

// ---- pointer ------------------------------------------------------------------------------------------

void ScrollView::OnInterfacePointerDown(const InterfacePointerEvent& e) {
    if (IsDragging())
        return; // one pointer at a time
    RectTransform* view = View();
    auto local = view ? view->ScreenPointToLocalPoint(e.position, e.camera) : std::nullopt;
    if (!local)
        return;
    _dragPointer = e.pointerId;
    // Both starting points stay fixed for the whole drag. The pointer is kept in the view's space,
    // which does not move with the content.
    _pointerStart = *local;
    _contentStart = ContentPosition();
    _previousPosition = _contentStart;
    // Pressing catches a gliding view and stops it.
    _velocity = Vec2(0.f);
    _stillTime = 0;
}

void ScrollView::OnInterfacePointerDrag(const InterfacePointerEvent& e) {
    if (e.pointerId != _dragPointer)
        return;
    RectTransform* view = View();
    auto local = view ? view->ScreenPointToLocalPoint(e.position, e.camera) : std::nullopt;
    if (!local)
        return;
    // Measured from the start of the drag and not summed up step by step, so a pointer that
    // returns to its start brings the content back too, even after a pull past an end.
    Vec2 position = _contentStart + (*local - _pointerStart);
    // Pulled past an end: clamped stops there, elastic lets it follow ever more reluctantly.
    const Vec2 offset = CalculateOffset(position - ContentPosition());
    // Puts the content exactly on the end it passed; the elastic branch then gives part of that
    // back.
    position += offset;
    if (movementType == MovementType::Elastic) {
        const Vec2 viewSize = ViewBounds().Size();
        // For a pull of 100 past the left end in a view of 100, the offset is -100 and RubberDelta
        // is about -35.5, so subtracting it leaves the content about 35.5 past the end.
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0)
                position[axis] -= RubberDelta(offset[axis], viewSize[axis]);
    }
    SetContentPosition(position);
}

void ScrollView::OnInterfacePointerUp(const InterfacePointerEvent& e) {
    // The velocity is left alone: OnLateUpdate turns it into the glide.
    if (e.pointerId == _dragPointer)
        _dragPointer = NoPointer;
}

void ScrollView::OnDisable() {
    // Otherwise the view would come back enabled still held by a pointer whose release it may have
    // missed, or still gliding.
    _dragPointer = NoPointer;
    _velocity = Vec2(0.f);
}

// ---- frames -------------------------------------------------------------------------------------------

void ScrollView::OnUpdate() {
    const float wheel = Input::MouseScrollDelta().y;
    if (wheel == 0 || IsDragging())
        return;
    RectTransform* view = View();
    const Vec2 pointer = Input::PointerPosition();
    // The rectangle test comes before the raycast, which then runs only while the wheel turns over
    // this view.
    if (!view || !view->ContainsScreenPoint(pointer))
        return;
    // Only when this view is what the pointer is over, not a popup above it.
    Graphic* top = EventSystem::RaycastTop(pointer);
    if (!top || !IsBelow(top->Owner(), Owner()))
        return;
    Scroll(wheel);
}

void ScrollView::Scroll(float notches) {
    // A notch up shows what lies above: the content moves down (or, on a sideways view, right).
    Vec2 delta(0.f);
    // The vertical axis takes the wheel when both are on; sideways scrolling needs it switched
    // off. One notch at a sensitivity of 20 moves the content by -20 in y.
    if (vertical)
        delta.y = -notches * scrollSensitivity;
    else if (horizontal)
        delta.x = notches * scrollSensitivity;
    Vec2 position = ContentPosition() + delta;
    // The whole correction is applied, so the wheel stops at an end even in elastic mode.
    if (movementType != MovementType::Unrestricted)
        position += CalculateOffset(position - ContentPosition());
    _velocity = Vec2(0.f);
    SetContentPosition(position);
    _previousPosition = ContentPosition();
}

void ScrollView::OnLateUpdate() {
    if (!content)
        return;
    const float dt = Time::UnscaledDeltaTime();
    // The drag speed is a division by dt. _previousPosition is left as it is, so motion in a
    // skipped frame counts in the next one.
    if (dt <= 0)
        return;
    const Vec2 offset = CalculateOffset(Vec2(0.f));
    if (!IsDragging() && (offset != Vec2(0.f) || _velocity != Vec2(0.f))) {
        Vec2 position = ContentPosition();
        for (int axis = 0; axis < 2; ++axis) {
            // The spring needs no inertia. Its target is the present position plus the correction,
            // worked out anew each frame, and `elasticity` is its smoothing time.
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = _velocity[axis];
                position[axis] =
                    SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
                if (std::abs(speed) < RestSpeed)
                    speed = 0;
                _velocity[axis] = speed;
            } else if (inertia) {
                // The rate is the share of speed left after one second, whatever the frame length:
                // at 0.25, two frames of half a second each halve the speed, 1000 to 500 to 250.
                _velocity[axis] *= std::pow(std::clamp(decelerationRate, 0.f, 1.f), dt);
                if (std::abs(_velocity[axis]) < RestSpeed)
                    _velocity[axis] = 0;
                position[axis] += _velocity[axis] * dt;
            } else {
                _velocity[axis] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Tested again with the new position, since the glide above may have carried the
            // content past an end during this frame.
            const Vec2 back = CalculateOffset(position - ContentPosition());
            position += back;
            for (int axis = 0; axis < 2; ++axis)
                if (back[axis] != 0)
                    _velocity[axis] = 0; // glided into an end: it stops there
        }
        SetContentPosition(position);
    }
    if (IsDragging() && inertia) {
        // The fling speed: the drag's recent motion, smoothed over a few frames.
        const Vec2 moved = ContentPosition() - _previousPosition;
        // The newest speed weighs dt * 10: 0.2 for a frame of 0.02 s, and all of it from 0.1 s on.
        _velocity = glm::mix(_velocity, moved / dt, std::min(1.f, dt * 10));
        // A finger that has come to rest before letting go throws nothing.
        _stillTime = glm::length(moved) < StillDistance ? _stillTime + dt : 0;
        // Clears the smoothed speed as well, which would otherwise fade only over several frames.
        if (_stillTime >= StillSeconds)
            _velocity = Vec2(0.f);
    }
    // The content cannot move along a switched-off axis, so no speed may linger there and resume
    // once the axis is switched on again.
    if (!horizontal)
        _velocity.x = 0;
    if (!vertical)
        _velocity.y = 0;
    // Taken last, after this frame's own moves, so the next frame measures only what happens from
    // here on.
    _previousPosition = ContentPosition();
}

} // namespace engine
