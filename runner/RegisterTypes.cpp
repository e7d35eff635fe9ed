#include "runner/RegisterTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/data/DataAsset.h"
#include "runner/items/HealthAndStaminaUI.h"
#include "runner/items/MoveCamera.h"
#include "runner/items/Pop.h"
#include "runner/items/PopUI.h"
#include "runner/items/YunJin.h"
#include "runner/mechanisms/Mechanisms.h"
#include "runner/mechanisms/PathMovementSystem.h"
#include "runner/player/DatDictionary.h"
#include "runner/player/GameCanvas.h"
#include "runner/player/Hazards.h"
#include "runner/player/LevelBridge.h"
#include "runner/player/MonkeyMove.h"
#include "runner/racers/Racers.h"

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
    registry.Register<JiGuan_FuDong>("JiGuan_FuDong");
    registry.Register<JiGuan_PingYi>("JiGuan_PingYi");
    registry.Register<JiGuan_Qiu>("JiGuan_Qiu");
    registry.Register<JiGuan_XuanZhuan>("JiGuan_XuanZhuan");
    registry.Register<Oscillator>("Oscillator");
    registry.Register<ZhaunPan_SetPlayer>("ZhaunPan_SetPlayer");
    registry.Register<PropMechanism>("PropMechanism");
    registry.Register<MobileMechanism>("MobileMechanism");
    registry.Register<PathMovementSystem>("PathMovementSystem");
    registry.Register<AIFollower>("AIFollower");
    registry.Register<AICharacterManager>("AICharacterManager");
    registry.Register<AISpawner>("AISpawner");
    registry.Register<AIFollowerFix>("AIFollowerFix");
    registry.Register<AIUIController>("AIUIController");
    registry.Register<AIDebugChecker>("AIDebugChecker");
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
