// Tessary::RegisterUiTypes — adds the puzzle interface's components to the type table (called once at
// start-up).
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace Tessary {

void RegisterUiTypes(engine::ComponentRegistry& types);

} // namespace Tessary
