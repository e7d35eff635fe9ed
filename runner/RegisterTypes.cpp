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
    registry.Add<MonkeyMove>("MonkeyMove");
    registry.Add<GameCanvas>("GameCanvas");
    registry.Add<AttackPlayer>("AttackPlayer");
    registry.Add<RunnerDeath>("RunnerDeath");
    registry.Add<DeathWater>("DeathWater");
    registry.Add<ZoomPlayer>("ZoomPlayer");
    registry.Add<LevelBridge>("LevelBridge");
    registry.Add<PopUI>("PopUI");
    registry.Add<Pop>("Pop");
    registry.Add<HealthAndStaminaUI>("HealthAndStaminaUI");
    registry.Add<MoveCamera>("MoveCamera");
    registry.Add<YunJin>("YunJin");
    engine::DataAsset::Register("DatDictionary", [] { return std::make_shared<DatDictionary>(); });
}

} // namespace runner
