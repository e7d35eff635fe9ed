/*
 * Holds the member list through which toggles switch each other off; members add themselves when
 * enabled or given a group, and every change of state goes through Toggle::Set.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/data/FieldTable.h"
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine {
void ToggleGroup::Fields(FieldTable& t) {
    t.Add("allowSwitchOff", _allowSwitchOff);
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    // Inactive members stay registered but are left out. The result is a separate vector, so
    // callers can loop over it while the member list changes.
    for (auto& ref : _toggles)
        if (Toggle* toggle = ref.Get(); toggle && toggle->IsActiveAndEnabled())
            out.push_back(toggle);
    return out;
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : Toggles())
        if (t->IsOn())
            return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
    bool keep = _allowSwitchOff;
    // Otherwise Set would refuse to turn off the last one.
    _allowSwitchOff = true;
    for (Toggle* t : Toggles())
        t->Set(false, true);
    _allowSwitchOff = keep;
}

void ToggleGroup::Register(Toggle* toggle) {
    // Drops references to destroyed toggles before adding.
    std::erase_if(_toggles, [](const Ref<Toggle>& r) { return !r; });
    if (std::find(_toggles.begin(), _toggles.end(), toggle) == _toggles.end())
        _toggles.emplace_back(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle) {
    std::erase_if(_toggles, [toggle](const Ref<Toggle>& r) { return !r || r.Get() == toggle; });
}

void ToggleGroup::NotifyOn(Toggle* toggle) {
    // Expects `toggle` to be on already.
    for (Toggle* other : Toggles())
        if (other != toggle && other->IsOn())
            other->Set(false, true);
}

} // namespace engine
