// The runner's component and data asset types, by the names scene files use.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace runner {

void RegisterTypes(engine::ComponentRegistry& registry);

} // namespace runner
