// runner::SceneEvent — marks an obstacle of the endless track: running into it costs the runner `damage`
// blood points (whole points; the fraction is dropped), unless the runner is still protected by an
// earlier hit. The runner's MapSwaper does the counting.
#pragma once

#include "engine/core/Component.h"

namespace runner {

class SceneEvent : public engine::Component {
public:
    float damage = 1;

    void Fields(engine::FieldTable& t) override;
};

} // namespace runner
