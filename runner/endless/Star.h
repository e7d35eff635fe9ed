// runner::Star — a star lying on an endless-track segment. Touched by the runner (an object that carries
// a MapSwaper, on the collider's object or above it) it pays one coin into "New_Money", refreshes the coin
// display and hides itself; its segment shows it again when the segment moves on ahead.
#pragma once

#include "engine/core/Component.h"

namespace runner {

class Star : public engine::Component {
public:
    float spinSpeed = 150; // degrees per second about the world's up axis, so it reads as a pickup

    void Fields(engine::FieldTable& t) override;

protected:
    void OnUpdate() override;
    void OnTriggerEnter(engine::Component* otherCollider) override;
};

} // namespace runner
