// engine::Button — a pressable control that raises onClick when a press is released over it.
//
//   button->onClick.AddListener([] { ... });   // returns a token for RemoveListener
//   button->onClick.RemoveAllListeners();      // the run-time ones; the scene's wiring stays
// Scene: {"type": "Button", "onClick": [{"target": "Manager", "message": "OnPlay"}], "targetGraphic": "."}
#pragma once

#include "engine/ui/InterfaceEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
public:
    Button();

    InterfaceEvent<> onClick;

    // Clicks from code (a tip that presses a button for the player): only when interactable.
    // Returns whether the click happened.
    bool Click();

    // The Selectable's fields and "onClick".
    void Fields(FieldTable& t) override;

    void OnInterfaceClick(const InterfacePointerEvent& e) override;
};

} // namespace engine
