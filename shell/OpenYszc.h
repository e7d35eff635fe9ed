// shell::OpenYszc — a button that opens a window (the privacy-policy window): at creation its own button
// is bound to show `yszc`.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace shell {

class OpenYszc : public engine::Component {
public:
    engine::Ref<engine::SceneObject> yszc;

    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;
};

} // namespace shell
