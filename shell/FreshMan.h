// shell::FreshMan — shows the tutorial panel while the first play is not over.
//
// Each time it is enabled, a "FirstPlay" of at most 1 shows `ui`; the flag itself belongs to LoadToStart.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace shell {

class FreshMan : public engine::Component {
public:
    engine::Ref<engine::SceneObject> ui; // the tutorial panel

    void OnReturnClick(); // the panel's return button (message "OnReturnClick"): back to scene position 1

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;
    void OnEnable() override;
};

} // namespace shell
