#include "runner/RegisterTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/data/DataAsset.h"
#include "runner/hub/ChoiceLevel.h"
#include "runner/hub/ClothBtn.h"
#include "runner/hub/GetMoney.h"
#include "runner/hub/GetWing.h"
#include "runner/hub/HomeGetMoney.h"
#include "runner/hub/JinBiManager.h"
#include "runner/hub/JumpScene.h"
#include "runner/hub/NameLabel.h"
#include "runner/hub/New_NPC.h"
#include "runner/hub/New_UIManager.h"
#include "runner/hub/SkinChanger.h"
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
    registry.Register<New_UIManager>("New_UIManager");
    registry.Register<HomeGetMoney>("HomeGetMoney");
    registry.Register<JinBiManager>("JinBiManager");
    registry.Register<GetMoney>("GetMoney");
    registry.Register<GetWing>("GetWing");
    registry.Register<SkinChanger>("SkinChanger");
    registry.Register<ClothBtn>("ClothBtn");
    registry.Register<ChoiceLevel>("ChoiceLevel");
    registry.Register<JumpScene>("JumpScene");
    registry.Register<New_NPC>("New_NPC");
    registry.Register<NpcName>("NpcName");
    registry.Register<PlayerName>("PlayerName");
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
