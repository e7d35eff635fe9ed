// demo::DemoPlatform — slides its object to and fro by writing its transform each frame, as the runner's
// moving platforms do, so whatever is parented under it rides along.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace demo {

class DemoPlatform : public engine::Component {
public:
    engine::Vec3 travel{4, 0, 0}; // the far end, relative to where it starts
    float secondsPerTrip = 4;     // there and back, on scaled time

    void Fields(engine::FieldTable& t) override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    engine::Vec3 _start{0, 0, 0};
    double _time = 0;
};

} // namespace demo
