// shell::SceneLink — a menu button that opens a scene by name.
//
// While the scene is not part of the build yet (a game still being made), the button stays disabled
// and `unavailableNotice` (a "coming soon" text) shows instead; it comes alive by itself once the
// scene file exists.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <string>

namespace engine {
class Button;
}

namespace shell {

class SceneLink : public engine::Component {
public:
    std::string sceneName;
    engine::Ref<engine::Button> button;                 // default: the button on the same object
    engine::Ref<engine::SceneObject> unavailableNotice; // shown while the scene does not exist

    bool IsAvailable() const;
    void Open(); // loads the scene at the end of the frame

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;
};

} // namespace shell
