// engine::EngineModule — one piece of the engine that an app sets up, runs each frame and tears down.
//
// The app keeps its modules in set-up order: Init runs their `init`s in that order and then adds their
// frame hooks; teardown runs every module's `shutdown` in the reverse order (also after a failed start,
// since a shutdown only puts process-wide state back to its default).
#pragma once

#include "engine/core/FrameStage.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct EngineModule {
    std::string name;
    std::function<bool(std::string& error)> init; // false with a message stops start-up
    std::function<void()> shutdown;               // undoes init, and any state the module's work left
    std::vector<std::pair<FrameStage, std::function<void()>>> hooks; // its per-frame work, by stage
};

} // namespace engine
