/*
 * Enters the location components in the engine's type table, each under a name spelled like its
 * class.
 */
#include "location/LocationTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "location/Corvel2019IPValidator.h"
#include "location/EnhancedIPService.h"
#include "location/GameController.h"
#include "location/IPLocationAndBlock.h"
#include "location/MultiAPILocationBlocker.h"
#include "location/PreciseGeoValidator.h"
#include "location/SimpleValidationUI.h"

namespace location {

void RegisterTypes(engine::ComponentRegistry& types) {
    // The class and its name are given separately, so renaming a class leaves the registered text
    // unchanged until it is edited here as well.
    types.Add<Corvel2019IPValidator>("Corvel2019IPValidator");
    types.Add<EnhancedIPService>("EnhancedIPService");
    types.Add<GameController>("GameController");
    types.Add<IPLocationAndBlock>("IPLocationAndBlock");
    types.Add<MultiAPILocationBlocker>("MultiAPILocationBlocker");
    types.Add<PreciseGeoValidator>("PreciseGeoValidator");
    types.Add<SimpleValidationUI>("SimpleValidationUI");
}

} // namespace location
