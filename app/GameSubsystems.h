// AddGameSubsystems — hands every subsystem's component types and start-up hooks to an app, in one call
// for the executable, the tests and the benchmarks (before app.Init).
#pragma once

namespace engine {
class App;
}

void AddGameSubsystems(engine::App& app);
