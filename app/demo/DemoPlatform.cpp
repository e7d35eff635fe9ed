/*
 * Accumulates scaled time and turns it into an offset from the position stored in OnStart, so
 * rounding does not build up in the position.
 */
#include "app/demo/DemoPlatform.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"

#include <cmath>
#include <numbers>

namespace demo {

void DemoPlatform::Fields(engine::FieldTable& t) {
    t.Add("travel", travel);
    t.Add("secondsPerTrip", secondsPerTrip);
}

void DemoPlatform::OnStart() {
    _start = GetTransform()->Position();
}

void DemoPlatform::OnUpdate() {
    _time += engine::Time::DeltaTime();
    if (secondsPerTrip <= 0)
        return;
    const double phase = std::fmod(_time / secondsPerTrip, 1.0);
    // Eases at both ends: phase 0 gives 0, 0.25 gives 0.5, 0.5 gives 1.
    const float along = static_cast<float>(0.5 - 0.5 * std::cos(phase * 2 * std::numbers::pi));
    GetTransform()->SetPosition(_start + travel * along);
}
} // namespace demo
