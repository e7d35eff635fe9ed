// runner::EndlessPortal — the hub's gate to the endless track (a trigger). The player walking in shows
// `loading` (when set) and loads `sceneName` at the end of the frame; a second entry while that load is
// pending does nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class SceneObject;
}

namespace runner {

class EndlessPortal : public engine::Component {
public:
    std::string sceneName = "EndlessTrack";
    engine::Ref<engine::SceneObject> loading; // optional loading cover

    void Fields(engine::FieldTable& t) override;

protected:
    void OnTriggerEnter(engine::Component* otherCollider) override;

private:
    bool _entered = false;
};

} // namespace runner
