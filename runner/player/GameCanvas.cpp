/*
 * Holds the references to the level's widgets, bound by name through Fields, and switches the
 * tutorial and the fly toggle on and off. The toggle reference may be empty, so its methods check
 * it first. A hidden toggle reads as off, which lets a caller poll IsFlyOn without asking whether
 * it is shown.
 */
#include "runner/player/GameCanvas.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScreenJoystick.h"
#include "engine/ui/Toggle.h"

namespace runner {

void GameCanvas::Fields(engine::FieldTable& t) {
    t.Add("joystick", joystick);
    t.Add("gameOverObj", gameOverObj);
    t.Add("reYD", reYD);
    t.Add("reAd", reAd);
    t.Add("fly_toggle", fly_toggle);
}

void GameCanvas::OpenTutorial() {
    engine::SceneObject* tutorial = engine::World::Get().Find("xsjc");
    engine::Transform* first = tutorial ? tutorial->GetTransform()->GetChild(0) : nullptr;
    if (!first) {
        engine::Log::Warning("[GameCanvas] 未找到名为 xsjc 的对象或其没有子物体");
        return;
    }
    first->Owner()->SetActive(true);
}

void GameCanvas::HideFlyToggle() {
    engine::Toggle* toggle = fly_toggle.Get();
    if (!toggle)
        return;
    // Cleared before hiding, so the next ShowFlyToggle brings it back switched off.
    toggle->SetIsOnWithoutNotify(false);
    toggle->Owner()->SetActive(false);
}

void GameCanvas::ShowFlyToggle() {
    if (engine::Toggle* toggle = fly_toggle.Get())
        toggle->Owner()->SetActive(true);
}

bool GameCanvas::IsFlyOn() const {
    engine::Toggle* toggle = fly_toggle.Get();
    // A hidden parent counts as off too, whatever the toggle's own state.
    return toggle && toggle->Owner()->ActiveInHierarchy() && toggle->IsOn();
}

} // namespace runner
