/*
 * Raises onClick for pointer clicks and for Click() calls alike, with both passing the same
 * IsInteractable() check.
 */
#include "engine/ui/Button.h"

namespace engine {
Button::Button() {
    onClick.SetSource(this);
}

void Button::Fields(FieldTable& t) {
    Selectable::Fields(t);
    t.Add("onClick", onClick);
    // Set again after the field pass, so the source is this button whatever the pass did to the
    // event.
    onClick.SetSource(this);
}

bool Button::Click() {
    if (!IsInteractable())
        return false;
    onClick.Invoke();
    return true;
}

void Button::OnInterfaceClick(const InterfacePointerEvent&) {
    Click();
}

} // namespace engine
