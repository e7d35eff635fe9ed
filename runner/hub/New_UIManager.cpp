/*
 * Switches the hub's panels and starts the level load. Opening the wardrobe is shared: this class
 * releases the joystick and shows closeUI, then HomeGetMoney does the rest. levelNeedOpenClothes
 * links it to the portal, which clears the flag on entry, while CloseLevelsPanle sets it again.
 */
#include "runner/hub/New_UIManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/ScreenJoystick.h"
#include "runner/hub/GetWing.h"
#include "runner/hub/HomeGetMoney.h"
#include "runner/hub/SkinChanger.h"

namespace runner {

void New_UIManager::Fields(engine::FieldTable& t) {
    t.Add("homeGetMoney", homeGetMoney);
    t.Add("menuUI", menuUI);
    t.Add("LoadingUI", LoadingUI);
    t.Add("closeUI", closeUI);
    t.Add("sceneName", sceneName);
    t.Add("choiceBg", choiceBg);
    t.Add("joystick", joystick);
    t.Add("levelsPanle", levelsPanle);
    t.Add("getWings", getWings);
    t.Add("levelNeedOpenClothes", levelNeedOpenClothes);
    t.Add("clothesUI", clothesUI);
    t.Add("shopUI", shopUI);
}

void New_UIManager::OnCreate() {
    instance = this; // one per hub: the hub being loaded takes over from the one being unloaded
    RegisterMessage("JumpScene", [this] { JumpScene(); });
    RegisterMessage("OpenClothes", [this] { OpenClothes(); });
    RegisterMessage("CloseLevelsPanle", [this] { CloseLevelsPanle(); });
    RegisterMessage("OpenShop", [this] { OpenShop(); });
    RegisterMessage("CloseShop", [this] { CloseShop(); });
    if (!joystick)
        joystick = engine::FindObjectOfType<engine::ScreenJoystick>(true);
    // A list filled in beforehand is taken as it is; the scene is searched only when it is empty.
    if (getWings.empty())
        for (GetWing* pedestal : engine::FindObjectsOfType<GetWing>(true))
            getWings.emplace_back(pedestal);
}

void New_UIManager::OnDestroy() {
    // A newer hub may already hold `instance`, and its reference must survive this one's
    // unloading.
    if (instance.Get() == this)
        instance = {};
}

void New_UIManager::JumpScene() {
    // Tested before anything changes, so an unknown scene name leaves neither the loading layer up
    // nor the outfit altered.
    if (engine::SceneCatalog::IndexOf(sceneName) < 0 && !engine::SceneCatalog::Has(sceneName)) {
        engine::Log::Warning("关卡尚未开放：" + sceneName);
        return;
    }
    // An outfit that was only being tried on is replaced by the equipped one before the level
    // loads.
    if (SkinChanger* skins = SkinChanger::Instance.Get())
        skins->ChangeSkin(engine::Prefs::GetInt("eChoiceClothesIndex", 0));
    if (engine::SceneObject* loading = LoadingUI.Get())
        loading->SetActive(true);
    engine::SceneManager::RequestSceneLoad(sceneName);
}

void New_UIManager::ReleaseJoystick() {
    // A joystick lets go of its pointer and centres when it is switched off.
    if (engine::ScreenJoystick* stick = joystick.Get(); stick && stick->IsEnabled()) {
        stick->SetEnabled(false);
        // Switched back on at once, so the player can steer again; a joystick that was already off
        // is left off.
        stick->SetEnabled(true);
    }
}

void New_UIManager::OpenClothes() {
    ReleaseJoystick();
    if (engine::SceneObject* layer = closeUI.Get())
        layer->SetActive(true);
    // A reference set on this object goes before the shared instance; with neither, only the close
    // layer appears.
    HomeGetMoney* hub = homeGetMoney ? homeGetMoney.Get() : HomeGetMoney::instance.Get();
    if (hub)
        hub->OpenClothes();
}

void New_UIManager::OpenShop() {
    ReleaseJoystick();
    if (engine::SceneObject* shop = shopUI.Get())
        shop->SetActive(true);
}

void New_UIManager::CloseShop() {
    if (engine::SceneObject* shop = shopUI.Get())
        shop->SetActive(false);
}

// Returns from the level list to the menu row. HomeGetMoney::CloseLevelsPanle moves the player
// first and then calls this.
void New_UIManager::CloseLevelsPanle() {
    if (engine::SceneObject* panel = levelsPanle.Get())
        panel->SetActive(false);
    if (engine::SceneObject* menu = menuUI.Get())
        menu->SetActive(true);
    // Lets the portal open the wardrobe, and after it the level list, on the next entry.
    levelNeedOpenClothes = true;
}

void New_UIManager::UpdateWing() {
    // Entries whose pedestal no longer exists are skipped, so the list needs no tidying.
    for (const auto& pedestal : getWings)
        if (GetWing* w = pedestal.Get())
            w->Refresh();
}

} // namespace runner
