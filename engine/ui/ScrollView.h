// engine::ScrollView — a viewport over content larger than itself: the content is dragged by touch or
// mouse, moved by the mouse wheel, glides on after a fling (inertia) and springs back when pulled past
// its ends (elastic), or stops at them (clamped).
//
//   Scroll View   ScrollView {"content": ".../Viewport/Content", "viewport": ".../Viewport"}
//     Viewport    RectMask (clips the content) and a raycast-target Image, so a press anywhere on it scrolls
//       Content   the moving rectangle; its bounds are its own rectangle and those of its active children
//
// Positions are the content's anchored position, in the viewport's units. A press on the content or the
// viewport reaches the view (unless a control below takes it); one pointer drags at a time. The wheel
// moves the view while the pointer is over its viewport and nothing else is hit on top of it. Motion uses
// unscaled time, so the view works over a paused game.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"
#include "engine/ui/InterfacePointerHandler.h"
#include "engine/ui/RectF.h"

namespace engine {

class RectTransform;

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

template <> struct EnumNames<MovementType> {
    static const std::vector<std::pair<MovementType, const char*>>& Get() {
        static const std::vector<std::pair<MovementType, const char*>> names = {
            {MovementType::Unrestricted, "Unrestricted"},
            {MovementType::Elastic, "Elastic"},
            {MovementType::Clamped, "Clamped"}};
        return names;
    }
};

class ScrollView : public Component, public InterfacePointerHandler {
public:
    // ---- authored ------------------------------------------------------------------------------------
    Ref<RectTransform> content;
    Ref<RectTransform> viewport; // unset: the view's own rectangle
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f; // seconds the spring-back takes, roughly
    bool inertia = true;
    float decelerationRate = 0.135f; // share of the speed left after one second of gliding
    float scrollSensitivity = 60;    // viewport units per wheel notch

    void Fields(FieldTable& t) override;

    // ---- position ------------------------------------------------------------------------------------
    // 0 at the bottom (or left) end, 1 at the top (or right); 1 when the content fits the viewport.
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value); // stops any motion
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    const Vec2& Velocity() const { return _velocity; } // viewport units per second
    void StopMovement() { _velocity = Vec2(0.f); }
    bool IsDragging() const { return _dragPointer != NoPointer; }
    // How far the content is past its ends, in viewport units (0, 0 when within them).
    Vec2 Overshoot() const;

    // ---- pointer -------------------------------------------------------------------------------------
    void OnInterfacePointerDown(const InterfacePointerEvent& e) override;
    void OnInterfacePointerDrag(const InterfacePointerEvent& e) override;
    void OnInterfacePointerUp(const InterfacePointerEvent& e) override;

protected:
    void OnDisable() override;
    void OnUpdate() override;
    void OnLateUpdate() override;

private:
    static constexpr int NoPointer = -2;

    RectTransform* View() const;
    RectF ViewBounds() const;    // the viewport's rectangle in its own space
    RectF ContentBounds() const; // the content's extent in the viewport's space, at least the view's size
    Vec2 CalculateOffset(const Vec2& delta) const; // what brings the content moved by `delta` back inside
    Vec2 ContentPosition() const;
    void SetContentPosition(Vec2 position);
    void SetNormalized(int axis, float value);
    float Normalized(int axis) const;
    void Scroll(float notches);

    int _dragPointer = NoPointer;
    Vec2 _pointerStart{0.f};
    Vec2 _contentStart{0.f};
    Vec2 _velocity{0.f};
    Vec2 _previousPosition{0.f};
    float _stillTime = 0; // seconds the drag has not moved
};

} // namespace engine
