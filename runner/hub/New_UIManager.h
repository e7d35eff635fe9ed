// runner::New_UIManager — the hub's interface: the menu row, the wardrobe's close layer, the level list
// and the start of a level (`instance`, one per hub).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace engine {
class SceneObject;
class ScreenJoystick;
} // namespace engine

namespace runner {

class GetWing;
class HomeGetMoney;

class New_UIManager : public engine::Component {
public:
    static inline engine::Ref<New_UIManager> instance;

    engine::Ref<HomeGetMoney> homeGetMoney; // unset: HomeGetMoney::instance
    engine::Ref<engine::SceneObject> menuUI;
    engine::Ref<engine::SceneObject> LoadingUI;
    engine::Ref<engine::SceneObject> closeUI;
    std::string sceneName = "RunningScene1";
    engine::Ref<engine::SceneObject> choiceBg; // the selection frame of the level list
    engine::Ref<engine::ScreenJoystick> joystick;
    engine::Ref<engine::SceneObject> levelsPanle;
    std::vector<engine::Ref<GetWing>> getWings; // unset: every pedestal in the scene
    bool levelNeedOpenClothes = true;
    engine::Ref<engine::SceneObject> clothesUI;
    engine::Ref<engine::SceneObject> shopUI; // the item shop's panel

    void Fields(engine::FieldTable& t) override;

    void JumpScene(); // wear the equipped outfit, show the loading layer, load `sceneName`
    void OpenClothes();
    void CloseLevelsPanle();
    void UpdateWing(); // every pedestal shows its lock and equipped marks again
    void ReleaseJoystick();
    void OpenShop(); // the item shop over the hub; the joystick lets go
    void CloseShop();

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace runner
