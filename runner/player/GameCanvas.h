// runner::GameCanvas — the level interface's entry point ("GameCanvas"): what the player controller
// and the item buttons look up there.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class ScreenJoystick;
class SceneObject;
class Toggle;
} // namespace engine

namespace runner {

class GameCanvas : public engine::Component {
public:
    static constexpr const char* ObjectName = "GameCanvas";

    engine::Ref<engine::ScreenJoystick> joystick;
    engine::Ref<engine::SceneObject> gameOverObj;
    engine::Ref<engine::Button> reYD;       // restart the level
    engine::Ref<engine::Button> reAd;       // revive by video at the save point
    engine::Ref<engine::Toggle> fly_toggle; // visible only while a fly item runs

    void Fields(engine::FieldTable& t) override;

    // Shows child 0 of "xsjc" (the tutorial), or warns when it is missing or empty.
    void OpenTutorial();
    // The fly toggle switched off (without telling its listeners) and hidden.
    void HideFlyToggle();
    void ShowFlyToggle();
    bool IsFlyOn() const;
};

} // namespace runner
