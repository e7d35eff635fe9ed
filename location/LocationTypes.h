// location::RegisterTypes — adds the location gate's components to the type table (called once at start-up).
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace location {

void RegisterTypes(engine::ComponentRegistry& types);

} // namespace location
