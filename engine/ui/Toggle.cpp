/*
 * Keeps an on/off state in step with its graphic, its group and its listeners. Clicks, the setters
 * and the group all change the state through Set, which may refuse, then updates the graphic, the
 * group and the listeners in that order. Fields hands _isOn to the table directly, so OnCreate and
 * OnEnable refresh the graphic themselves.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {
Toggle::Toggle() {
    onValueChanged.SetSource(this);
}

void Toggle::Fields(FieldTable& t) {
    Selectable::Fields(t);
    t.Add("isOn", _isOn);
    t.Add("graphic", _graphic);
    t.Add("group", _group);
    t.Add("onValueChanged", onValueChanged);
    onValueChanged.SetSource(this);
}

Graphic* Toggle::GetGraphic() const {
    return _graphic.Get();
}

ToggleGroup* Toggle::Group() const {
    return _group.Get();
}

void Toggle::OnCreate() {
    Selectable::OnCreate();
    ShowGraphic();
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = _group.Get()) {
        // Registration comes first so that ActiveToggle searches a list that includes this toggle.
        g->Register(this);
        // Two members authored on: the first one keeps it.
        if (_isOn)
            if (Toggle* on = g->ActiveToggle(); on && on != this)
                Set(false, false);
    }
    ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::SetGraphic(Graphic* graphic) {
    _graphic = graphic;
    ShowGraphic();
}

void Toggle::SetGroup(ToggleGroup* group) {
    // Leaves the old group before joining the new one. An inactive toggle is registered later, by
    // OnEnable. Here the newcomer wins and the others go off, whereas OnEnable lets an earlier
    // member keep its state.
    if (ToggleGroup* old = _group.Get())
        old->Unregister(this);
    _group = group;
    if (group && IsActiveAndEnabled()) {
        group->Register(this);
        if (_isOn)
            group->NotifyOn(this);
    }
}

void Toggle::Set(bool on, bool notify) {
    if (on == _isOn)
        return;
    ToggleGroup* group = _group.Get();
    // A group that must keep one on keeps its last one on, whoever asks.
    if (!on && group && !group->AllowSwitchOff() && IsActiveAndEnabled()) {
        bool anotherOn = false;
        for (Toggle* t : group->Toggles())
            anotherOn = anotherOn || (t != this && t->IsOn());
        if (!anotherOn)
            return;
    }
    // Must precede NotifyOn: the others may turn off only if they find this one on.
    _isOn = on;
    ShowGraphic();
    if (on && group)
        group->NotifyOn(this);
    if (notify)
        onValueChanged.Invoke(on);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = _graphic.Get())
        g->SetControlAlpha(_isOn ? 1.f : 0.f);
}

void Toggle::OnInterfaceClick(const InterfacePointerEvent&) {
    if (!IsInteractable())
        return;
    ToggleGroup* group = _group.Get();
    if (_isOn && group && !group->AllowSwitchOff())
        return; // the group needs one on: clicking it again keeps it
    SetIsOn(!_isOn);
}

} // namespace engine
