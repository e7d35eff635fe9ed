// engine::ScreenJoystick — a fixed on-screen stick. Pressing inside it and dragging moves the handle
// up to `handleRange` canvas pixels from the centre; Direction() is that offset divided by the range
// (each axis in -1..1, length at most 1; below `deadZone` it is zero). Releasing, or the stick being
// switched off, returns the handle and the direction to zero. Only the finger that pressed it steers it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/InterfacePointerHandler.h"

namespace engine {

class RectTransform;

class ScreenJoystick : public Component, public InterfacePointerHandler {
public:
    // ---- authored ("background", "handle", "handleRange", "deadZone") -----------------------------------
    // background: the stick's area (default its own rectangle); handle: the knob, a child of the
    // background with centred anchors (default the child "Handle").
    float HandleRange() const { return _handleRange; }
    void SetHandleRange(float range) { _handleRange = range; }
    float DeadZone() const { return _deadZone; }
    void SetDeadZone(float zone) { _deadZone = zone; }
    RectTransform* Background() const;
    RectTransform* Handle() const;

    void Fields(FieldTable& t) override;

    // ---- reading
    // -------------------------------------------------------------------------------------------
    Vec2 Direction() const { return _direction; }
    float Horizontal() const { return _direction.x; }
    float Vertical() const { return _direction.y; }
    bool IsHeld() const { return _pointer != NoPointer; }

    // ---- pointer
    // -------------------------------------------------------------------------------------------
    void OnInterfacePointerDown(const InterfacePointerEvent& e) override;
    void OnInterfacePointerDrag(const InterfacePointerEvent& e) override;
    void OnInterfacePointerUp(const InterfacePointerEvent& e) override;

protected:
    void OnCreate() override;
    void OnDisable() override;

private:
    static constexpr int NoPointer = -2;
    void Steer(const Vec2& screen);
    void Release();

    Ref<RectTransform> _background;
    Ref<RectTransform> _handle;
    float _handleRange = 100;
    float _deadZone = 0;
    Vec2 _direction{0, 0};
    int _pointer = NoPointer;
};

} // namespace engine
