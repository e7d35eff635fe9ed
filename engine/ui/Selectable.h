// engine::Selectable — the base of the pressable controls (Button, Toggle, Slider): the interactable
// flag, a target graphic and its colour tint per state.
//
// States: disabled (the control or a fade group above it is not interactable), pressed (a pointer is
// held on it), normal. The target graphic is tinted with the state's colour x colorMultiplier after
// each frame's updates and at once on a change of state. Without a target graphic set in the scene
// the graphic on the same object is used.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"
#include "engine/ui/InterfacePointerHandler.h"

namespace engine {

class Graphic;

enum class SelectionState { Normal = 0, Pressed = 1, Disabled = 2 };
enum class Transition { None = 0, ColorTint = 1 };

template <> struct EnumNames<Transition> {
    static const std::vector<std::pair<Transition, const char*>>& Get() {
        static const std::vector<std::pair<Transition, const char*>> names = {
            {Transition::None, "None"}, {Transition::ColorTint, "ColorTint"}};
        return names;
    }
};

struct ColorBlock {
    engine::Color normalColor = engine::Color::White();
    engine::Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    engine::Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
    float colorMultiplier = 1;

    // "normalColor", "pressedColor", "disabledColor", "colorMultiplier".
    void Fields(FieldTable& t);
};

class Selectable : public Component, public InterfacePointerHandler {
public:
    // ---- authored ("interactable", "transition", "targetGraphic", "colors") -------------------------
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on);
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);
    const ColorBlock& Colors() const { return _colors; }
    void SetColors(const ColorBlock& colors);
    Transition GetTransition() const { return _transition; }
    void SetTransition(Transition transition) { _transition = transition; }

    void Fields(FieldTable& t) override;

    // ---- state -------------------------------------------------------------------------------------------
    // Its own flag, the fade groups above it, and being active and enabled.
    bool IsInteractable() const;
    bool IsPressed() const { return _pressCount > 0; }
    SelectionState CurrentState() const;

    // ---- pointer (from the event system) --------------------------------------------------------------
    void OnInterfacePointerDown(const InterfacePointerEvent& e) override;
    void OnInterfacePointerUp(const InterfacePointerEvent& e) override;

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnLateUpdate() override;
    void ApplyTint();

private:
    bool _interactable = true;
    Transition _transition = Transition::ColorTint;
    Ref<Graphic> _targetGraphic;
    ColorBlock _colors;
    int _pressCount = 0; // pointers held on it (fingers may press together)
};

} // namespace engine
