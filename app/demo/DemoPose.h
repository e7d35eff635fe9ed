// demo::DemoPose — keeps a runner body in the states a demo scene wants, and puts a wing on it.
//
// At start it plays the first of `states` on the object's Animator and, when `wingIndex` is 0 or
// more, wears the wing template "Runner/Wings/Wing" + wingIndex. With `secondsPerState` above 0 it
// plays the next state (or the only one again, e.g. a jump) every `secondsPerState` seconds.
#pragma once

#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace demo {

class DemoPose : public engine::Component {
public:
    std::vector<std::string> states{"IDLE"};
    float secondsPerState = 0;
    int wingIndex = -1;

    void Fields(engine::FieldTable& t) override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void PlayCurrent();
    std::size_t _current = 0;
    float _elapsed = 0;
};

} // namespace demo
