// engine::RegisterTypes — adds the engine's own components to the type table; App::Init calls it before any
// other subsystem's.
#pragma once

namespace engine {

class ComponentRegistry;
void RegisterTypes(ComponentRegistry& types);

} // namespace engine
