// runner::GetMoney — a coin lying in a scene. Touched by an object tagged "Player" it adds `getNum` to
// "New_Money", takes itself out of the hub's coin field count when it is a hub coin, refreshes the
// display and disappears. The coin spins so it reads as a pickup.
#pragma once

#include "engine/core/Component.h"

namespace runner {

class GetMoney : public engine::Component {
public:
    int getNum = 1;
    bool isHomeMoney = false; // spawned by the hub's coin field
    float spinSpeed = 120;    // degrees per second about the world's up axis

    void Fields(engine::FieldTable& t) override;

    bool Taken() const { return _taken; }

protected:
    void OnUpdate() override;
    void OnTriggerEnter(engine::Component* otherCollider) override;

private:
    bool _taken = false;
};

} // namespace runner
