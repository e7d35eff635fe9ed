// engine::Toggle — an on/off control: a click flips isOn, `graphic` (the check mark) shows only when
// on, and onValueChanged(bool) hears every change. In a ToggleGroup at most one toggle is on.
#pragma once

#include "engine/ui/InterfaceEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable {
public:
    Toggle();

    InterfaceEvent<bool> onValueChanged;

    // ---- authored ("isOn", "graphic", "group", "onValueChanged" and the Selectable's fields) ----------
    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on); // raises onValueChanged when it changes
    void SetIsOnWithoutNotify(bool on);
    Graphic* GetGraphic() const;
    void SetGraphic(Graphic* graphic);
    ToggleGroup* Group() const;
    void SetGroup(ToggleGroup* group);

    void Fields(FieldTable& t) override;

    void OnInterfaceClick(const InterfacePointerEvent& e) override;

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool _isOn = true;
    Ref<Graphic> _graphic;
    Ref<ToggleGroup> _group;
};

} // namespace engine
