/*
 * Pairs each demo component class with a text name in the registry. The name is given separately,
 * so renaming a class leaves its registered name unchanged.
 */
#include "app/demo/DemoTypes.h"

#include "app/demo/DemoClickLogger.h"
#include "app/demo/DemoPlatform.h"
#include "app/demo/DemoPose.h"
#include "app/demo/DemoSpinner.h"
#include "app/demo/DemoTriggerLogger.h"
#include "engine/core/ComponentRegistry.h"

namespace demo {

void RegisterTypes(engine::ComponentRegistry& types) {
    types.Add<DemoPlatform>("DemoPlatform");
    types.Add<DemoTriggerLogger>("DemoTriggerLogger");
    types.Add<DemoClickLogger>("DemoClickLogger");
    types.Add<DemoPose>("DemoPose");
    types.Add<DemoSpinner>("DemoSpinner");
}

} // namespace demo
