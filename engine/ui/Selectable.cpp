/*
 * Derives one state from the interactable flag, the fade groups above and a count of held
 * pointers, and pushes that state's colour to the target graphic as a tint. Setters and pointer
 * events change their field first and then call ApplyTint, which works the state out afresh. A
 * derived control that overrides one of these hooks has to call the version here, or the press
 * count and the tint go stale.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/FadeGroup.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine {

void ColorBlock::Fields(FieldTable& t) {
    t.Add("normalColor", normalColor);
    t.Add("pressedColor", pressedColor);
    t.Add("disabledColor", disabledColor);
    t.Add("colorMultiplier", colorMultiplier);
}

void Selectable::Fields(FieldTable& t) {
    t.Add("interactable", _interactable);
    t.Add("transition", _transition);
    t.Add("targetGraphic", _targetGraphic);
    t.Add("colors", _colors);
}

Graphic* Selectable::TargetGraphic() const {
    return _targetGraphic.Get();
}

void Selectable::SetInteractable(bool on) {
    _interactable = on;
    ApplyTint();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    _targetGraphic = graphic;
    ApplyTint();
}

void Selectable::SetColors(const ColorBlock& colors) {
    _colors = colors;
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && FadeGroup::EffectiveInteractable(Owner());
}

// Disabled wins over pressed. The press count is kept meanwhile, so a control made interactable
// again under a held finger shows pressed.
SelectionState Selectable::CurrentState() const {
    if (!IsInteractable())
        return SelectionState::Disabled;
    return IsPressed() ? SelectionState::Pressed : SelectionState::Normal;
}

void Selectable::ApplyTint() {
    Graphic* g = _targetGraphic.Get();
    if (!g || _transition != Transition::ColorTint)
        return;
    engine::Color c = CurrentState() == SelectionState::Disabled  ? _colors.disabledColor
                      : CurrentState() == SelectionState::Pressed ? _colors.pressedColor
                                                                  : _colors.normalColor;
    float k = _colors.colorMultiplier;
    // Alpha is scaled too, and each channel is capped at 1: 0.784 with a multiplier of 2 gives
    // 1.568, stored as 1.
    g->SetTint(
        {std::min(1.f, c.r * k), std::min(1.f, c.g * k), std::min(1.f, c.b * k), std::min(1.f, c.a * k)});
}

void Selectable::OnCreate() {
    if (!_targetGraphic)
        _targetGraphic = GetComponent<Graphic>();
    ApplyTint();
}

void Selectable::OnDisable() {
    // A control switched off while held must not stay pressed when it comes back.
    _pressCount = 0;
    // Set directly, because ApplyTint could choose disabledColor for a control that is being
    // switched off.
    if (Graphic* g = _targetGraphic.Get(); g && _transition == Transition::ColorTint)
        g->SetTint(_colors.normalColor);
}

void Selectable::OnLateUpdate() {
    // Fade groups change without telling their controls; look once a frame.
    ApplyTint();
}

void Selectable::OnInterfacePointerDown(const InterfacePointerEvent&) {
    ++_pressCount;
    ApplyTint();
}

void Selectable::OnInterfacePointerUp(const InterfacePointerEvent&) {
    // A release may arrive after OnDisable has zeroed the count; at -1 the next press would only
    // reach 0 and not show.
    if (_pressCount > 0)
        --_pressCount;
    ApplyTint();
}

} // namespace engine
