// runner::LevelBridge — lets a level opened directly (a developer run, a test) reach the host bridge:
// when no bridge exists yet it becomes one ("Bridge" with the bridge and its message receiver, kept
// across scene loads); when the start-up flow already made one it does nothing.
#pragma once

#include "engine/core/Component.h"

namespace runner {

class LevelBridge : public engine::Component {
public:
    bool isTest = true; // the bridge's test mode (videos grant at once off the device)
    void Fields(engine::FieldTable& t) override;

protected:
    void OnCreate() override;
};

} // namespace runner
