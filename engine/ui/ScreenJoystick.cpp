/*
 * Turns one finger's position into a direction and a handle offset. A press claims the stick by
 * storing its pointer id, drags with that id steer, and its release or OnDisable resets the state.
 * Presses and drags both go through Steer, so a press off the centre deflects the stick at once.
 */
#include "engine/ui/ScreenJoystick.h"

#include "engine/data/FieldTable.h"
#include "engine/ui/RectTransform.h"

namespace engine {
void ScreenJoystick::Fields(FieldTable& t) {
    t.Add("background", _background);
    t.Add("handle", _handle);
    t.Add("handleRange", _handleRange);
    t.Add("deadZone", _deadZone);
}

RectTransform* ScreenJoystick::Background() const {
    if (RectTransform* b = _background.Get())
        return b;
    return dynamic_cast<RectTransform*>(GetTransform());
}

RectTransform* ScreenJoystick::Handle() const {
    return _handle.Get();
}

void ScreenJoystick::OnCreate() {
    // An authored handle wins over the child lookup.
    if (!_handle && Owner())
        if (SceneObject* child = Owner()->FindChild("Handle"))
            _handle = dynamic_cast<RectTransform*>(child->GetTransform());
}

void ScreenJoystick::OnDisable() {
    Release();
}

void ScreenJoystick::Steer(const Vec2& screen) {
    RectTransform* bg = Background();
    if (!bg || _handleRange <= 0)
        return;
    auto local = bg->ScreenPointToLocalPoint(screen);
    // With no hit on the background's plane the last direction is kept.
    if (!local)
        return;
    // With a range of 100, a point 150 to the right gives 1.5, cut to 1, and the handle sits at
    // 100.
    Vec2 input = (*local - bg->Rect().Center()) / _handleRange;
    float length = glm::length(input);
    if (length > 1)
        input /= length;
    // Input past the dead zone is not rescaled: with a zone of 0.2, 0.25 stays 0.25.
    if (length < _deadZone)
        input = {0, 0};
    _direction = input;
    if (RectTransform* h = _handle.Get())
        h->SetAnchoredPosition(input * _handleRange);
}

void ScreenJoystick::Release() {
    _pointer = NoPointer;
    _direction = {0, 0};
    if (RectTransform* h = _handle.Get())
        h->SetAnchoredPosition({0, 0});
}

void ScreenJoystick::OnInterfacePointerDown(const InterfacePointerEvent& e) {
    if (_pointer != NoPointer)
        return; // another finger already steers
    _pointer = e.pointerId;
    Steer(e.position);
}

void ScreenJoystick::OnInterfacePointerDrag(const InterfacePointerEvent& e) {
    if (e.pointerId == _pointer)
        Steer(e.position);
}

void ScreenJoystick::OnInterfacePointerUp(const InterfacePointerEvent& e) {
    if (e.pointerId == _pointer)
        Release();
}

} // namespace engine
