/*
 * Scales the Euler rates by each frame's time: 45 degrees per second over 0.02 s turns 0.9
 * degrees.
 */
#include "app/demo/DemoSpinner.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"

namespace demo {

void DemoSpinner::Fields(engine::FieldTable& t) {
    t.Add("degreesPerSecond", degreesPerSecond);
}

void DemoSpinner::OnUpdate() {
    GetTransform()->Rotate(degreesPerSecond * engine::Time::DeltaTime());
}
} // namespace demo
