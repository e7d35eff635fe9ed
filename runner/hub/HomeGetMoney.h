// runner::HomeGetMoney — the hub's coins, wardrobe and item shop (`instance`).
//
// At creation: the coin field gets "CurrMoneyPreNum" coins (20, stored, when the key is absent); on the
// first visit the first outfit and the first wing are given and equipped, otherwise the stored outfit
// is worn; then the wardrobe's buttons are refreshed. Each frame, while fewer than 20 coins lie in the
// field, one more is laid 10 seconds later.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
class Template;
class TextLabel;
} // namespace engine

namespace runner {

class ClothBtn;

class HomeGetMoney : public engine::Component {
public:
    static inline engine::Ref<HomeGetMoney> instance;
    static constexpr int FieldCoins = 20;      // the coin field's full count
    static constexpr float RefillSeconds = 10; // one coin back after this long
    static constexpr float CoinHeight = -5;
    static constexpr int ClothesPrice = 800;
    static constexpr int ItemPrice = 200;
    static constexpr float TipSeconds = 1.5f;
    static constexpr float TipRise = 30; // units per second

    // ---- the coin field (authored) -------------------------------------------------------------------
    std::shared_ptr<engine::Template> money; // the coin template
    engine::Vec2 rangeX{-17, 5};
    engine::Vec2 rangeZ{0, 30};
    bool canCreate = true;

    // ---- the wardrobe (authored) ---------------------------------------------------------------------
    engine::Ref<engine::SceneObject> showClothPos; // where the player stands while shown
    engine::Ref<engine::SceneObject> clothCam;     // the wardrobe's camera, shown while open
    engine::Ref<engine::SceneObject> unclockBtn;
    engine::Ref<engine::SceneObject> eBtn; // equip
    engine::Ref<engine::SceneObject> closeBtn;
    int currChoicClothesIndex = 0;
    engine::Ref<engine::SceneObject> choiceClothBg; // the selection frame of the outfit list
    engine::Ref<engine::TextLabel> clothName_text;
    std::vector<engine::Ref<ClothBtn>> choiceBtns; // in outfit order
    bool openLevelPanle = false;                   // show the level list when the wardrobe closes
    engine::Vec3 clothRePos{0, 0, 0};
    engine::Ref<engine::SceneObject> closeLevelPlayerPos;

    void Fields(engine::FieldTable& t) override;

    // ---- operations ----------------------------------------------------------------------------------
    void OpenClothes();
    void ChangeClothes(bool next);
    void ChangeClothes(int clothesId);
    void JB_UnclockClothes(); // buy the shown outfit for 800 coins
    void Ad_UnclockClothes(); // unlock the shown outfit by a rewarded video
    void EquipClothes();
    void CloseClothes();
    void AddItem(std::string_view itemName); // one item for 200 coins
    void CloseLevelsPanle();
    void UpdateBtns(); // the wardrobe's buttons for the shown outfit

    // Lays one coin of the field (a hub coin) at a random place of the field's area.
    engine::SceneObject* CreateMoney();
    int OutfitCount() const;

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    engine::Task Refill();
    engine::Task CoinNotEnough();
    void ShowOutfit(int clothesId);
    void MoveFrameTo(int buttonIndex);
    engine::SceneObject* PlayerObject() const;
};

} // namespace runner
