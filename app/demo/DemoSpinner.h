// demo::DemoSpinner — turns its object at a steady rate, so a demo scene shows lit faces changing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace demo {

class DemoSpinner : public engine::Component {
public:
    engine::Vec3 degreesPerSecond{20, 45, 0}; // Euler rates, in the object's own axes, on scaled time

    void Fields(engine::FieldTable& t) override;

protected:
    void OnUpdate() override;
};

} // namespace demo
