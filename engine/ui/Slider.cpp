/*
 * Keeps a value within two limits and mirrors it in the anchors of a fill and a handle. Changes by
 * code or pointer end in Set, which clamps, stores, redraws and then raises the event; loading
 * fields skips Set and so raises nothing. One pointer owns the drag from its press to its release,
 * while the base class counts all presses for the tint.
 */
#include "engine/ui/Slider.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr int NoPointer = -2;
}

Slider::Slider() {
    onValueChanged.SetSource(this);
}

void Slider::Fields(FieldTable& t) {
    Selectable::Fields(t);
    t.Add("minValue", _minValue);
    t.Add("maxValue", _maxValue);
    t.Add("wholeNumbers", _wholeNumbers);
    t.Add("value", _value);
    t.Add("direction", _direction);
    t.Add("fillRect", _fillRect);
    t.Add("handleRect", _handleRect);
    t.Add("onValueChanged", onValueChanged);
    onValueChanged.SetSource(this);
    // Reading writes the fields past the setters, so the value is clamped here, once both limits
    // are known: 5 with limits 0..1 becomes 1.
    if (t.GetMode() == FieldTable::Mode::Read) {
        _value = ClampValue(_value);
        UpdateVisuals();
    }
}

RectTransform* Slider::FillRect() const {
    return _fillRect.Get();
}

RectTransform* Slider::HandleRect() const {
    return _handleRect.Get();
}

void Slider::OnCreate() {
    Selectable::OnCreate();
    UpdateVisuals();
}

void Slider::OnEnable() {
    // An id left from a drag cut short would make OnInterfacePointerDown refuse each new press.
    _dragPointer = NoPointer;
    UpdateVisuals();
}

float Slider::ClampValue(float v) const {
    if (!std::isfinite(v))
        v = _minValue; // a NaN would otherwise reach the layout
    // The limits may be given in either order, while std::clamp requires the lower one first.
    float lo = std::min(_minValue, _maxValue), hi = std::max(_minValue, _maxValue);
    v = std::clamp(v, lo, hi);
    if (_wholeNumbers)
        v = static_cast<float>(RoundHalfEven(v));
    return v;
}

// Compares after clamping, so dragging on beyond an end raises nothing. The value and visuals are
// updated before the event, so a listener reads the new state, and one that sets the same value
// again doesn't recurse.
void Slider::Set(float value, bool notify) {
    float v = ClampValue(value);
    bool changed = v != _value;
    _value = v;
    UpdateVisuals();
    if (changed && notify)
        onValueChanged.Invoke(v);
}

void Slider::SetValue(float value) {
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

void Slider::SetMinValue(float v) {
    _minValue = v;
    // Passes the old value through the new limit: 8 in 0..10 becomes 5 when the maximum drops to
    // 5, and listeners hear it. If the value still fits, only the visuals move.
    Set(_value, true);
}

void Slider::SetMaxValue(float v) {
    _maxValue = v;
    Set(_value, true);
}

void Slider::SetWholeNumbers(bool on) {
    _wholeNumbers = on;
    Set(_value, true);
}

float Slider::NormalizedValue() const {
    if (_maxValue == _minValue)
        return 0;
    // Swapped limits work as well: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return std::clamp((_value - _minValue) / (_maxValue - _minValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float t) {
    Set(_minValue + (_maxValue - _minValue) * std::clamp(t, 0.f, 1.f), true);
}

void Slider::SetDirection(SliderDirection d) {
    _direction = d;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rect) {
    _fillRect = rect;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
    _handleRect = rect;
    UpdateVisuals();
}

int Slider::Axis() const {
    return _direction == SliderDirection::LeftToRight || _direction == SliderDirection::RightToLeft ? 0 : 1;
}

bool Slider::Reversed() const {
    return _direction == SliderDirection::RightToLeft || _direction == SliderDirection::TopToBottom;
}

// Writes anchors only along the slider's axis and keeps the authored ones across it. At 0.3 the
// fill spans 0..0.3; reversed, it spans 0.7..1 with the handle at 0.7.
void Slider::UpdateVisuals() {
    const int axis = Axis();
    const float n = NormalizedValue();
    if (RectTransform* fill = _fillRect.Get()) {
        Vec2 lo = fill->AnchorMin(), hi = fill->AnchorMax();
        lo[axis] = Reversed() ? 1 - n : 0;
        hi[axis] = Reversed() ? 1 : n;
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = _handleRect.Get()) {
        Vec2 lo = handle->AnchorMin(), hi = handle->AnchorMax();
        lo[axis] = hi[axis] = Reversed() ? 1 - n : n;
        handle->SetAnchors(lo, hi);
    }
}

// A parent that is not a RectTransform casts to null and falls through to the next candidate. With
// an area starting at -100 and 200 wide, a pointer at 50 gives 150 / 200 = 0.75, or 0.25 when
// reversed.
void Slider::SetFromPointer(const Vec2& screen) {
    RectTransform* area = nullptr;
    if (RectTransform* h = _handleRect.Get())
        area = dynamic_cast<RectTransform*>(h->Parent());
    if (!area)
        if (RectTransform* f = _fillRect.Get())
            area = dynamic_cast<RectTransform*>(f->Parent());
    if (!area)
        area = dynamic_cast<RectTransform*>(GetTransform());
    if (!area)
        return;
    auto local = area->ScreenPointToLocalPoint(screen);
    RectF r = area->Rect();
    const int axis = Axis();
    if (!local || r.Size()[axis] <= 0)
        return;
    float t = std::clamp(((*local)[axis] - r.Min()[axis]) / r.Size()[axis], 0.f, 1.f);
    SetNormalizedValue(Reversed() ? 1 - t : t);
}

void Slider::OnInterfacePointerDown(const InterfacePointerEvent& e) {
    Selectable::OnInterfacePointerDown(e);
    // The base has already counted this press, so a second finger affects the tint but can't take
    // over the drag.
    if (!IsInteractable() || _dragPointer != NoPointer)
        return;
    _dragPointer = e.pointerId;
    SetFromPointer(e.position);
}

void Slider::OnInterfacePointerDrag(const InterfacePointerEvent& e) {
    if (e.pointerId != _dragPointer || !IsInteractable())
        return;
    SetFromPointer(e.position);
}

void Slider::OnInterfacePointerUp(const InterfacePointerEvent& e) {
    Selectable::OnInterfacePointerUp(e);
    // Only the owner's release frees the slider; the base call above runs for each pointer to
    // balance its press.
    if (e.pointerId == _dragPointer)
        _dragPointer = NoPointer;
}

} // namespace engine
