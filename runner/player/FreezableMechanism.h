// runner::FreezableMechanism — what the time-freeze item asks of a moving mechanism.
//
// Speed mechanisms (rotating props, moving platforms) remember their speeds and run at `power` times
// them while a freeze lasts; they are what marks the mechanisms as slowed. Small trap mechanisms only
// halve their speed factor, whatever the power, and do not mark anything. Restoring puts everything back.
#pragma once

namespace runner {

class FreezableMechanism {
public:
    enum class Kind { Speeds = 0, Trap = 1 };

    virtual ~FreezableMechanism() = default;
    virtual Kind FreezeKind() const = 0;
    virtual void SlowDown(float power) = 0; // a trap ignores the power and runs at half speed
    virtual void RestoreSpeed() = 0;
};

} // namespace runner
