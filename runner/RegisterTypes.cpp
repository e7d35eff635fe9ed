#include "runner/RegisterTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/data/DataAsset.h"
#include "runner/items/HealthAndStaminaUI.h"
#include "runner/items/MoveCamera.h"
#include "runner/items/Pop.h"
#include "runner/items/PopUI.h"
#include "runner/items/YunJin.h"
#include "runner/player/DatDictionary.h"
#include "runner/player/GameCanvas.h"
#include "runner/player/Hazards.h"
#include "runner/player/LevelBridge.h"
#include "runner/player/MonkeyMove.h"

namespace runner {

void RegisterTypes(engine::ComponentRegistry& registry) {
    registry.Register<MonkeyMove>("MonkeyMove");
    registry.Register<GameCanvas>("GameCanvas");
    registry.Register<AttackPlayer>("AttackPlayer");
    registry.Register<RunnerDeath>("RunnerDeath");
    registry.Register<DeathWater>("DeathWater");
    registry.Register<ZoomPlayer>("ZoomPlayer");
    registry.Register<LevelBridge>("LevelBridge");
    registry.Register<PopUI>("PopUI");
    registry.Register<Pop>("Pop");
    registry.Register<HealthAndStaminaUI>("HealthAndStaminaUI");
    registry.Register<MoveCamera>("MoveCamera");
    registry.Register<YunJin>("YunJin");
}

namespace {
// Registered at start-up like the other components until registration runs per subsystem.
[[maybe_unused]] const bool registered = [] {
    engine::ComponentRegistry registry;
    RegisterTypes(registry);
    return engine::DataAsset::Register("DatDictionary", [] { return std::make_shared<DatDictionary>(); });
}();
} // namespace

} // namespace runner
