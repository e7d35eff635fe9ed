// runner::RegisterTypes — adds the runner's components to the type table (called once at start-up).
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace runner {

void RegisterTypes(engine::ComponentRegistry& types);

} // namespace runner
