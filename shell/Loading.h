// shell::Loading — the loading overlay's progress bar, and the first-launch tap panel.
//
// At creation, the first launch ("fristdeep" absent or 0) opens the tap panel `_deeplink` and marks
// the launch as handled at once, so the panel never returns even if the player leaves it unfinished.
// Each frame the bar fills by StartTime / EndTime until it passes 0.99, then stays. The overlay loads
// nothing itself; companions such as `load` take it away.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Image;
}

namespace shell {

class Loading : public engine::Component {
public:
    static constexpr float FullBeyond = 0.99f;

    float EndTime = 30;                         // seconds for a full bar
    float StartTime = 0;                        // seconds so far
    engine::Ref<engine::Image> Di;              // the progress image, filled horizontally
    engine::Ref<engine::SceneObject> _deeplink; // the first-launch tap panel

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;
};

} // namespace shell
