#include "app/demo/DemoTypes.h"

#include "app/demo/DemoClickLogger.h"
#include "app/demo/DemoPose.h"
#include "app/demo/DemoSpinner.h"
#include "engine/core/ComponentRegistry.h"

namespace demo {

void RegisterTypes(engine::ComponentRegistry& types) {
    types.Add<DemoClickLogger>("DemoClickLogger");
    types.Add<DemoPose>("DemoPose");
    types.Add<DemoSpinner>("DemoSpinner");
}

} // namespace demo
