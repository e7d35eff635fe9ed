// shell::RegisterTypes — adds the app shell's components to the type table (called once at start-up).
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace shell {

void RegisterTypes(engine::ComponentRegistry& types);

} // namespace shell
