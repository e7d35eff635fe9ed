// engine::Slider — a value between minValue and maxValue, shown by a fill rectangle and a handle and
// set by pressing and dragging along the slider.
//
// The fill's anchors span 0..value along the slider's direction; the handle's anchors sit at the value.
// Pressing or dragging maps the pointer onto the handle's parent rectangle (else the fill's parent,
// else the slider's own), so the value follows the finger. onValueChanged(float) hears every change.
#pragma once

#include "engine/ui/InterfaceEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

template <> struct EnumNames<SliderDirection> {
    static const std::vector<std::pair<SliderDirection, const char*>>& Get() {
        static const std::vector<std::pair<SliderDirection, const char*>> names = {
            {SliderDirection::LeftToRight, "LeftToRight"},
            {SliderDirection::RightToLeft, "RightToLeft"},
            {SliderDirection::BottomToTop, "BottomToTop"},
            {SliderDirection::TopToBottom, "TopToBottom"}};
        return names;
    }
};

class Slider : public Selectable {
public:
    Slider();

    InterfaceEvent<float> onValueChanged;

    // ---- authored ("minValue", "maxValue", "value", "wholeNumbers", "direction", "fillRect",
    //      "handleRect", "onValueChanged" and the Selectable's fields) ------------------------------------
    float Value() const { return _value; }
    void
    SetValue(float value); // clamped (and rounded, halves to even, with wholeNumbers); raises onValueChanged
    void SetValueWithoutNotify(float value);
    float MinValue() const { return _minValue; }
    void SetMinValue(float v);
    float MaxValue() const { return _maxValue; }
    void SetMaxValue(float v);
    bool WholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool on);
    float NormalizedValue() const; // 0..1 between the limits (0 when they are equal)
    void SetNormalizedValue(float t);
    SliderDirection Direction() const { return _direction; }
    void SetDirection(SliderDirection d);
    RectTransform* FillRect() const;
    void SetFillRect(RectTransform* rect);
    RectTransform* HandleRect() const;
    void SetHandleRect(RectTransform* rect);

    void Fields(FieldTable& t) override;

    // ---- pointer
    // -------------------------------------------------------------------------------------------
    void OnInterfacePointerDown(const InterfacePointerEvent& e) override;
    void OnInterfacePointerDrag(const InterfacePointerEvent& e) override;
    void OnInterfacePointerUp(const InterfacePointerEvent& e) override;

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    float ClampValue(float v) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    void SetFromPointer(const Vec2& screen);
    int Axis() const;
    bool Reversed() const;

    float _minValue = 0, _maxValue = 1, _value = 0;
    bool _wholeNumbers = false;
    SliderDirection _direction = SliderDirection::LeftToRight;
    Ref<RectTransform> _fillRect, _handleRect;
    int _dragPointer = -2; // the pointer that drags it; -2 none
};

} // namespace engine
