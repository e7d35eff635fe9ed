#include "runner/RunnerTypes.h"

#include "engine/core/ComponentRegistry.h"

namespace runner {

// Each runner component is added here as it is written: types.Add<MonkeyMove>("MonkeyMove");
void RegisterTypes(engine::ComponentRegistry&) {}

} // namespace runner
