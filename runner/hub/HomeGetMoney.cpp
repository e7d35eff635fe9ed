/*
 * Keeps the hub's coin field filled and runs the wardrobe, the item purchases and the return from
 * the level list, driven by registered messages and by calls through `instance`. In the wardrobe,
 * currChoicClothesIndex is the outfit on view and the stored "eChoiceClothesIndex" the equipped
 * one. Browsing changes only the former, and closing puts the stored outfit back on. Unlocks, the
 * balance and item counts live in Prefs, and UpdateBtns derives the buttons from there.
 * OpenClothes has to come before CloseClothes, because it records where the player returns to.
 */
#include "runner/hub/HomeGetMoney.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "engine/data/Template.h"
#include "engine/render/Animator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "runner/hub/ClothBtn.h"
#include "runner/hub/GetMoney.h"
#include "runner/hub/JinBiManager.h"
#include "runner/hub/New_UIManager.h"
#include "runner/hub/SkinChanger.h"
#include "runner/player/MonkeyMove.h"
#include "shell/Constant.h"

#include <algorithm>
#include <string>

namespace runner {

namespace {
using engine::Prefs;

void ShowPanel(const engine::Ref<engine::SceneObject>& object, bool on) {
    if (engine::SceneObject* o = object.Get())
        o->SetActive(on);
}

// Hides the whole group around "Arrow_0", not just the arrow; without the arrow or a parent
// nothing happens.
void HideArrowParent() {
    if (engine::SceneObject* arrow = engine::World::Get().Find("Arrow_0"))
        if (engine::SceneObject* parent = arrow->Parent())
            parent->SetActive(false);
}

// Index 3 gives "PlayerClothes3". The value 1 means unlocked; callers read a missing key as 0, so
// an outfit is locked until something stores 1.
std::string ClothesKey(int index) {
    return "PlayerClothes" + std::to_string(index);
}
} // namespace

void HomeGetMoney::Fields(engine::FieldTable& t) {
    t.Add("money", money);
    t.Add("rangeX", rangeX);
    t.Add("rangeZ", rangeZ);
    t.Add("canCreate", canCreate);
    t.Add("showClothPos", showClothPos);
    t.Add("clothCam", clothCam);
    t.Add("unclockBtn", unclockBtn);
    t.Add("eBtn", eBtn);
    t.Add("closeBtn", closeBtn);
    t.Add("currChoicClothesIndex", currChoicClothesIndex);
    t.Add("choiceClothBg", choiceClothBg);
    t.Add("clothName_text", clothName_text);
    t.Add("choiceBtns", choiceBtns);
    t.Add("openLevelPanle", openLevelPanle);
    t.Add("closeLevelPlayerPos", closeLevelPlayerPos);
}

void HomeGetMoney::OnCreate() {
    instance = this; // one per hub: the hub being loaded takes over from the one being unloaded
    RegisterMessage("OpenClothes", [this] { OpenClothes(); });
    RegisterMessage("NextClothes", [this] { ChangeClothes(true); });
    RegisterMessage("PreviousClothes", [this] { ChangeClothes(false); });
    RegisterMessage("JB_UnclockClothes", [this] { JB_UnclockClothes(); });
    RegisterMessage("Ad_UnclockClothes", [this] { Ad_UnclockClothes(); });
    RegisterMessage("EquipClothes", [this] { EquipClothes(); });
    RegisterMessage("CloseClothes", [this] { CloseClothes(); });
    RegisterMessage("CloseLevelsPanle", [this] { CloseLevelsPanle(); });
    // Unlike the messages above, this one needs an argument; anything but a string is ignored.
    RegisterMessage("AddItem", [this](const engine::MessageArg& arg) {
        if (const auto* name = std::get_if<std::string>(&arg))
            AddItem(*name);
    });

    // The count has to be stored, not just defaulted: OnUpdate reads a missing key as 0 and would
    // start refilling a field that is already full.
    if (!Prefs::Has("CurrMoneyPreNum"))
        Prefs::SetInt("CurrMoneyPreNum", FieldCoins);
    // CreateMoney leaves the count alone, so laying the stored coins does not change it. With 13
    // stored, 13 are laid here and OnUpdate brings back the other 7.
    int lying = Prefs::GetInt("CurrMoneyPreNum", FieldCoins);
    for (int i = 0; i < lying; ++i)
        CreateMoney();

    // A missing key marks the first visit. Outfit 0 must also be stored as unlocked, or UpdateBtns
    // would offer to sell the outfit being worn.
    if (!Prefs::Has("eChoiceClothesIndex")) {
        Prefs::SetInt("eChoiceClothesIndex", 0);
        Prefs::SetInt("PlayerClothes0", 1);
        Prefs::SetInt("Wing0", 1);
    }
    // Worn on every hub start, the first one too: a body changed earlier may still be on the changer.
    if (SkinChanger* skins = SkinChanger::Instance.Get())
        skins->ChangeSkin(Prefs::GetInt("eChoiceClothesIndex", 0));
    // Has to precede UpdateBtns, which works on this index; it also replaces any value loaded
    // through Fields.
    currChoicClothesIndex = Prefs::GetInt("eChoiceClothesIndex", 0);
    UpdateBtns();
}

void HomeGetMoney::OnDestroy() {
    // The next hub may already have put itself into `instance`; only the current holder may clear
    // it.
    if (instance.Get() == this)
        instance = {};
}

// canCreate lets one refill run at a time, so missing coins return one after another: from 17
// coins the field is full after about 30 seconds, not 10.
void HomeGetMoney::OnUpdate() {
    if (canCreate && Prefs::GetInt("CurrMoneyPreNum", 0) < FieldCoins)
        StartTask(Refill());
}

engine::Task HomeGetMoney::Refill() {
    canCreate = false;
    co_await engine::Delay(RefillSeconds);
    CreateMoney();
    // Reads the count after the wait, so a change made to it during the ten seconds is not
    // overwritten.
    Prefs::SetInt("CurrMoneyPreNum", Prefs::GetInt("CurrMoneyPreNum", 0) + 1);
    canCreate = true;
}

// Returns null when there is no template or no instance could be made. Keeping "CurrMoneyPreNum"
// in step is up to the caller.
engine::SceneObject* HomeGetMoney::CreateMoney() {
    if (!money) {
        engine::Log::Error("金币模板未设置");
        return nullptr;
    }
    engine::Vec3 at{engine::Random::Range(rangeX.x, rangeX.y), CoinHeight,
                    engine::Random::Range(rangeZ.x, rangeZ.y)};
    engine::SceneObject* coin = engine::Instantiate(money);
    if (!coin)
        return nullptr;
    coin->GetTransform()->SetPosition(at);
    coin->GetTransform()->SetRotation(engine::Quat(1, 0, 0, 0));
    if (GetMoney* m = coin->GetComponentInChildren<GetMoney>(true))
        m->isHomeMoney = true;
    return coin;
}

// The changer's skin list decides; the button list stands in when there is no changer or its list
// is empty. The result is at least 1, so WrapIndex is not handed a count of zero.
int HomeGetMoney::OutfitCount() const {
    if (SkinChanger* skins = SkinChanger::Instance.Get(); skins && !skins->skins.empty())
        return static_cast<int>(skins->skins.size());
    return std::max(1, static_cast<int>(choiceBtns.size()));
}

engine::SceneObject* HomeGetMoney::PlayerObject() const {
    return engine::World::Get().FindWithTag("Player");
}

// ---- the wardrobe ------------------------------------------------------------------------------------

void HomeGetMoney::OpenClothes() {
    if (New_UIManager* ui = New_UIManager::instance.Get())
        ShowPanel(ui->clothesUI, true);
    HideArrowParent();
    // Puts the frame on a known button first. If the worn outfit has no button, say index 7 with 5
    // buttons, the later MoveFrameTo does nothing and the frame stays here.
    MoveFrameTo(0);
    if (New_UIManager* ui = New_UIManager::instance.Get())
        ShowPanel(ui->menuUI, false);
    if (engine::SceneObject* player = PlayerObject()) {
        if (MonkeyMove* controller = player->GetComponent<MonkeyMove>()) {
            // PlayerName hides its label while this is set; CloseClothes clears it.
            controller->onShowCloth = true;
            if (engine::Animator* anim = controller->anim.Get())
                anim->Play("IDLE");
        }
        // Must be read before the player moves to the stage, or CloseClothes would put the player
        // back on the stage.
        clothRePos = player->GetTransform()->Position();
        if (engine::SceneObject* stage = showClothPos.Get())
            player->GetTransform()->SetPosition(stage->GetTransform()->Position());
    }
    ShowPanel(clothCam, true);
    ShowPanel(eBtn, true);
    SkinChanger* skins = SkinChanger::Instance.Get();
    // What the changer is wearing wins over the stored choice and is written back, so UpdateBtns
    // sees the outfit on view as the equipped one.
    currChoicClothesIndex = skins ? skins->index : Prefs::GetInt("eChoiceClothesIndex", 0);
    Prefs::SetInt("eChoiceClothesIndex", currChoicClothesIndex);
    MoveFrameTo(currChoicClothesIndex);
    UpdateBtns();
}

// Steps without a range check: from outfit 0, going back passes -1 to ShowOutfit, which sends it
// through WrapIndex before use.
void HomeGetMoney::ChangeClothes(bool next) {
    ShowOutfit(currChoicClothesIndex + (next ? 1 : -1));
}

// Takes an absolute index, and the argument's type selects the overload: ChangeClothes(1) shows
// outfit 1, while ChangeClothes(true) moves one further.
void HomeGetMoney::ChangeClothes(int clothesId) {
    ShowOutfit(clothesId);
}

// Tries an outfit on without writing to Prefs here, so locked outfits can be viewed too.
// EquipClothes makes the choice last.
void HomeGetMoney::ShowOutfit(int clothesId) {
    engine::SceneObject* player = PlayerObject();
    if (player)
        if (engine::SceneObject* stage = showClothPos.Get())
            player->GetTransform()->SetPosition(stage->GetTransform()->Position());
    currChoicClothesIndex = WrapIndex(clothesId, OutfitCount());
    if (SkinChanger* skins = SkinChanger::Instance.Get())
        skins->ChangeSkin(currChoicClothesIndex);
    if (player)
        if (MonkeyMove* controller = player->GetComponent<MonkeyMove>())
            if (engine::Animator* anim = controller->anim.Get())
                anim->Play("IDLE");
    MoveFrameTo(currChoicClothesIndex);
    UpdateBtns();
}

void HomeGetMoney::MoveFrameTo(int buttonIndex) {
    engine::SceneObject* frame = choiceClothBg.Get();
    // OutfitCount can exceed the number of buttons, so a valid outfit may have none; the frame
    // then keeps its place.
    if (!frame || buttonIndex < 0 || buttonIndex >= static_cast<int>(choiceBtns.size()))
        return;
    ClothBtn* button = choiceBtns[buttonIndex].Get();
    if (!button)
        return;
    frame->GetTransform()->SetParent(button->GetTransform(), false);
    frame->GetTransform()->SetAsFirstSibling();
    // Clears the offset under the new parent, so the frame sits at the same spot on whichever
    // button holds it.
    if (auto* rect = dynamic_cast<engine::RectTransform*>(frame->GetTransform()))
        rect->SetAnchoredPosition({0, 0});
    else
        frame->GetTransform()->SetLocalPosition({0, 0, 0});
}

// Leaves one of three buttons on: unlock for a locked outfit, equip for an owned one, close for
// the equipped one. With outfit 2 on view, "PlayerClothes2" at 1 and outfit 0 stored as equipped,
// that is eBtn.
void HomeGetMoney::UpdateBtns() {
    engine::Log::Info(engine::Format("按钮列表长度：{0}", choiceBtns.size()));
    int shown = currChoicClothesIndex;
    if (shown >= 0 && shown < static_cast<int>(choiceBtns.size()))
        if (ClothBtn* button = choiceBtns[shown].Get())
            if (engine::TextLabel* label = clothName_text.Get())
                label->SetText(button->clothName);
    if (Prefs::GetInt(ClothesKey(shown), 0) == 1) {
        ShowPanel(unclockBtn, false);
        bool equipped = Prefs::GetInt("eChoiceClothesIndex", 0) == shown;
        ShowPanel(eBtn, !equipped);
        ShowPanel(closeBtn, equipped);
    } else {
        ShowPanel(unclockBtn, true);
        ShowPanel(eBtn, false);
        ShowPanel(closeBtn, false);
    }
}

void HomeGetMoney::JB_UnclockClothes() {
    // A balance of exactly 800 is enough; 799 brings up the tip and changes nothing.
    if (Prefs::GetInt("New_Money", 0) < ClothesPrice) {
        StartTask(CoinNotEnough());
        return;
    }
    JinBiManager::AddMoney(-ClothesPrice);
    // Buying does not equip: UpdateBtns now shows eBtn, and the stored choice stays as it was.
    Prefs::SetInt(ClothesKey(currChoicClothesIndex), 1);
    UpdateBtns();
}

void HomeGetMoney::Ad_UnclockClothes() {
    shell::Constant* bridge = shell::Constant::instance.Get();
    if (!bridge)
        return;
    // By the time the video calls back, the hub may be gone or another outfit on view. The index
    // is therefore copied now and the hub held by Ref: a video started for outfit 3 unlocks 3 even
    // after browsing to 4, and the buttons are refreshed only if the hub still exists.
    engine::Ref<HomeGetMoney> self = this;
    int shown = currChoicClothesIndex;
    bridge->openVideo([self, shown] {
        Prefs::SetInt(ClothesKey(shown), 1);
        if (HomeGetMoney* hub = self.Get())
            hub->UpdateBtns();
    });
}

// ShowOutfit has already dressed the body, so only the store changes. Ownership is not tested
// here; UpdateBtns shows eBtn only for unlocked outfits.
void HomeGetMoney::EquipClothes() {
    Prefs::SetInt("eChoiceClothesIndex", currChoicClothesIndex);
    UpdateBtns();
}

void HomeGetMoney::CloseClothes() {
    engine::Log::Info("关闭服装界面");
    New_UIManager* ui = New_UIManager::instance.Get();
    if (ui)
        ShowPanel(ui->clothesUI, false);
    HideArrowParent();
    MoveFrameTo(0);
    if (ui)
        ShowPanel(ui->menuUI, true);
    if (engine::SceneObject* player = PlayerObject()) {
        if (MonkeyMove* controller = player->GetComponent<MonkeyMove>())
            controller->onShowCloth = false;
        // Relies on the position saved by OpenClothes; before any opening it is the origin.
        player->GetTransform()->SetPosition(clothRePos);
    }
    ShowPanel(clothCam, false);
    // Takes off an outfit that was only tried on: with 1 stored and 4 on view, the player leaves
    // wearing 1.
    if (SkinChanger* skins = SkinChanger::Instance.Get())
        skins->ChangeSkin(Prefs::GetInt("eChoiceClothesIndex", 0));
    // The portal sets this flag before opening the wardrobe. It is cleared on use, so a later
    // visit from the menu does not end in the level list.
    if (openLevelPanle) {
        openLevelPanle = false;
        if (ui) {
            ShowPanel(ui->levelsPanle, true);
            ShowPanel(ui->clothesUI, false);
        }
    }
}

// The tip rises beside the unlock button and fades out over 1.5 seconds.
engine::Task HomeGetMoney::CoinNotEnough() {
    engine::SceneObject* button = unclockBtn.Get();
    if (!button)
        co_return;
    engine::SceneObject* anchor = button->FindChild("JB_GetCloth");
    if (!anchor)
        anchor = button;
    // The tip becomes a sibling of the anchor, so the anchor's own position is added to the start:
    // an anchor at (120, -40) gives (120, 10). An anchor without a parent holds the tip itself,
    // and then nothing is added.
    engine::SceneObject* parent = anchor->Parent() ? anchor->Parent() : anchor;
    engine::SceneObject* tip = engine::SceneObject::Create("CoinNotEnoughTip", parent, "RectTransform");
    auto* rect = static_cast<engine::RectTransform*>(tip->GetTransform());
    engine::Vec2 start{0, 50};
    if (auto* anchorRect = dynamic_cast<engine::RectTransform*>(anchor->GetTransform());
        anchorRect && anchor != parent)
        start += anchorRect->AnchoredPosition();
    rect->SetAnchoredPosition(start);
    rect->SetSizeDelta({300, 60});
    auto* text = tip->AddComponent<engine::TextLabel>();
    text->SetText("金币不足");
    if (engine::TextLabel* font = clothName_text.Get(); font && !font->Font().empty())
        text->SetFont(font->Font());
    text->SetFontSize(36);
    text->SetAlignment(engine::TextAnchor::MiddleCenter);
    // Keeps the tip from catching taps meant for what lies beneath it.
    text->SetRaycastTarget(false);
    // The tip can be destroyed during a wait, which would leave `text` and `rect` dangling. This
    // reference is tested after each frame, before either is used again.
    engine::Ref<engine::SceneObject> alive = tip;
    float elapsed = 0;
    while (elapsed < TipSeconds) {
        float k = elapsed / TipSeconds;
        // The square keeps the tip readable at first and fades it faster later: at 0.75 seconds k
        // is 0.5 and alpha still 0.75, with the tip 22.5 units up.
        text->SetColor({1, 0.3f, 0.3f, std::clamp(1 - k * k, 0.f, 1.f)});
        rect->SetAnchoredPosition(start + engine::Vec2{0, TipRise * elapsed});
        co_await engine::NextFrame();
        if (!alive)
            co_return;
        elapsed += engine::Time::DeltaTime();
    }
    engine::Destroy(tip);
}

// ---- the item shop and the level list -----------------------------------------------------------------

void HomeGetMoney::AddItem(std::string_view itemName) {
    static constexpr std::pair<std::string_view, std::string_view> Items[] = {
        {"生命药水", "HealthPopQuantity"},
        {"体力药水", "StaminaPopQuantity"},
        {"飞行道具", "FlyPopQuantity"},
        {"时间凝固", "TimeFreezePopQuantity"}};
    for (const auto& [name, key] : Items) {
        // An unknown name or a balance below 200 leaves the store untouched. The names in the
        // table differ, so one call buys one item at most.
        if (name != itemName || Prefs::GetInt("New_Money", 0) < ItemPrice)
            continue;
        Prefs::SetInt("New_Money", Prefs::GetInt("New_Money", 0) - ItemPrice);
        Prefs::SetInt(key, Prefs::GetInt(key, 0) + 1);
    }
    // The balance was written directly rather than through AddMoney, so the display has to be
    // refreshed here.
    JinBiManager::Refresh();
}

// Moves the player, then leaves the panels to New_UIManager; a missing player or spot does not
// keep the list from closing.
void HomeGetMoney::CloseLevelsPanle() {
    if (engine::SceneObject* player = PlayerObject())
        if (engine::SceneObject* spot = closeLevelPlayerPos.Get())
            player->GetTransform()->SetPosition(spot->GetTransform()->Position());
    if (New_UIManager* ui = New_UIManager::instance.Get())
        ui->CloseLevelsPanle();
}

} // namespace runner
