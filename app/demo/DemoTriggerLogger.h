// demo::DemoTriggerLogger — logs "PhysicsDemo: <object> entered <zone>" when something enters its trigger.
#pragma once

#include "engine/core/Component.h"

namespace demo {

class DemoTriggerLogger : public engine::Component {
protected:
    void OnTriggerEnter(engine::Component* other) override;
};

} // namespace demo
