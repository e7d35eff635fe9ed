/*
 * Ties the runner's classes to the text names under which the engine knows them. One function
 * fills the component registry it is given, then registers a single data asset type through a
 * static call of DataAsset. Every component key is the class name without its namespace.
 */
#include "runner/RegisterTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/data/DataAsset.h"
#include "runner/flow/CS.h"
#include "runner/flow/EndPanels.h"
#include "runner/flow/LevelMarkers.h"
#include "runner/flow/LevelObjects.h"
#include "runner/flow/MyChooseLevel.h"
#include "runner/flow/SceneButtons.h"
#include "runner/flow/Timers.h"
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
#include "runner/mechanisms/Mechanisms.h"
#include "runner/mechanisms/PathMovementSystem.h"
#include "runner/player/DatDictionary.h"
#include "runner/player/GameCanvas.h"
#include "runner/player/Hazards.h"
#include "runner/player/LevelBridge.h"
#include "runner/player/MonkeyMove.h"
#include "runner/racers/Racers.h"
#include "runner/tips/Hint.h"
#include "runner/tips/PlaceTips.h"
#include "runner/tips/ShowTips.h"
#include "runner/tips/TestAnim.h"
#include "runner/tips/TipMask.h"
#include "runner/tips/xsjc.h"

namespace runner {

// A new component needs its header included above and a line here. The string is separate from the
// class: renaming the class leaves the key unchanged, and changing the key breaks whatever still
// looks the component up by the old text.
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
    // Keys are identifiers, not display text, so their spelling, underscores and capitals have to
    // stay the same as in the data and lookups that use them.
    registry.Add<JiGuan_FuDong>("JiGuan_FuDong");
    registry.Add<JiGuan_PingYi>("JiGuan_PingYi");
    registry.Add<JiGuan_Qiu>("JiGuan_Qiu");
    registry.Add<JiGuan_XuanZhuan>("JiGuan_XuanZhuan");
    registry.Add<Oscillator>("Oscillator");
    registry.Add<ZhaunPan_SetPlayer>("ZhaunPan_SetPlayer");
    registry.Add<PropMechanism>("PropMechanism");
    registry.Add<MobileMechanism>("MobileMechanism");
    registry.Add<PathMovementSystem>("PathMovementSystem");
    registry.Add<AIFollower>("AIFollower");
    registry.Add<AICharacterManager>("AICharacterManager");
    registry.Add<AISpawner>("AISpawner");
    registry.Add<AIFollowerFix>("AIFollowerFix");
    registry.Add<AIUIController>("AIUIController");
    registry.Add<AIDebugChecker>("AIDebugChecker");
    // A different class from Tessary::UIManager, with a key of its own; the two are not
    // interchangeable in a lookup by name.
    registry.Add<New_UIManager>("New_UIManager");
    registry.Add<HomeGetMoney>("HomeGetMoney");
    registry.Add<JinBiManager>("JinBiManager");
    registry.Add<GetMoney>("GetMoney");
    registry.Add<GetWing>("GetWing");
    registry.Add<SkinChanger>("SkinChanger");
    registry.Add<ClothBtn>("ClothBtn");
    registry.Add<ChoiceLevel>("ChoiceLevel");
    registry.Add<JumpScene>("JumpScene");
    registry.Add<New_NPC>("New_NPC");
    // NpcName and PlayerName have no header named after them, and the same holds for others such
    // as SavePoint and Replay. One include can therefore supply several of these types, so check
    // all the names it declares before removing it.
    registry.Add<NpcName>("NpcName");
    registry.Add<PlayerName>("PlayerName");
    registry.Add<CS>("CS");
    registry.Add<SavePoint>("SavePoint");
    // Short, general keys such as this one carry no runner prefix, so a class called Target in
    // another namespace would need a different string to stay distinct.
    registry.Add<Target>("Target");
    registry.Add<New_EndPos>("New_EndPos");
    registry.Add<CHECKPOINT>("CHECKPOINT");
    registry.Add<EndTime>("EndTime");
    registry.Add<Mod1LimitedTime>("Mod1LimitedTime");
    registry.Add<Coins19Level>("Coins19Level");
    registry.Add<CubeMove>("CubeMove");
    registry.Add<Replay>("Replay");
    registry.Add<Die>("Die");
    registry.Add<New_Loading2>("New_Loading2");
    registry.Add<LevelPanels>("LevelPanels");
    registry.Add<MyChooseLevel>("MyChooseLevel");
    registry.Add<GetFreeMoney>("GetFreeMoney");
    registry.Add<Q1>("Q1");
    registry.Add<TipMask>("TipMask");
    registry.Add<ShowTips>("ShowTips");
    registry.Add<NewPlayer3D>("NewPlayer3D");
    registry.Add<NewPlayerTipUI>("NewPlayerTipUI");
    registry.Add<xsjc>("xsjc");
    registry.Add<Hint>("Hint");
    registry.Add<TestAnim>("TestAnim");
    registry.Add<HintDestroy>("HintDestroy");
    // Goes to DataAsset and not to the registry parameter, because this is a data type and not a
    // component. What is passed is a factory: no dictionary is built here, and each call of the
    // lambda makes a new, separate one with no constructor arguments. The lambda captures nothing,
    // so it stays valid after this function returns.
    engine::DataAsset::Register("DatDictionary", [] { return std::make_shared<DatDictionary>(); });
}

} // namespace runner
