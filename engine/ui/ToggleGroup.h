// engine::ToggleGroup — keeps at most one of its toggles on. With allowSwitchOff false (the default)
// clicking the toggle that is on leaves it on, so exactly one stays on once one was.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {

class Toggle;

class ToggleGroup : public Component {
public:
    // ---- authored ("allowSwitchOff") -------------------------------------------------------------------
    bool AllowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool on) { _allowSwitchOff = on; }
    void Fields(FieldTable& t) override;

    // ---- members
    // -------------------------------------------------------------------------------------------
    std::vector<Toggle*> Toggles() const; // the live, active members
    Toggle* ActiveToggle() const;         // the one that is on, if any
    void SetAllTogglesOff();              // allowed even without allowSwitchOff

private:
    friend class Toggle;
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);
    void NotifyOn(Toggle* toggle); // turns the others off
    std::vector<Ref<Toggle>> _toggles;
    bool _allowSwitchOff = false;
};

} // namespace engine
