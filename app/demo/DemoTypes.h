// demo::RegisterTypes — adds the demonstration components to the type table (called once at start-up).
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace demo {

void RegisterTypes(engine::ComponentRegistry& types);

} // namespace demo
