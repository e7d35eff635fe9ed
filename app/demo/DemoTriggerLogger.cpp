/*
 * Joins the entering component's name and its own into one info line.
 */
#include "app/demo/DemoTriggerLogger.h"

#include "engine/core/Log.h"

namespace demo {

void DemoTriggerLogger::OnTriggerEnter(engine::Component* other) {
    engine::Log::Info("PhysicsDemo: " + other->Name() + " entered " + Name());
}
} // namespace demo
