// Tessary::RegisterCoreTypes — adds the puzzle core's components to the type table (called once at start-up).
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace Tessary {

void RegisterCoreTypes(engine::ComponentRegistry& types);

} // namespace Tessary
