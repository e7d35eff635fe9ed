/*
 * Runs the shop popup, which trades a watched video for freeCoins. Show pauses the game and binds
 * the buttons if that has not been done; WatchAds then asks the host bridge for a video, and its
 * callback hands out the coins, hides the popup and returns to the game view. Closing takes the
 * same way back without coins. OnHidden resumes the game once the popup is gone.
 */
#include "puzzle/ui/ShopView.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "puzzle/core/CoinView.h"
#include "puzzle/core/GameAudio.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/ui/UIManager.h"
#include "shell/Constant.h"

#include <memory>
#include <string_view>

namespace Tessary {

namespace {

// Depth first in child order, each child tested before its own children; the root is not a candidate.
engine::Transform* FindDescendant(engine::Transform* parent, std::string_view name) {
    // The parent is used without a test, so callers must pass a real node.
    for (int i = 0; i < parent->ChildCount(); ++i) {
        engine::Transform* child = parent->GetChild(i);
        if (child->Owner()->Name() == name)
            return child;
        if (engine::Transform* found = FindDescendant(child, name))
            return found;
    }
    return nullptr;
}

GameManager* ShopGameManager() {
    if (GameManager* gm = GameManager::Instance())
        return gm;
    // When Instance gives nothing, the scene is searched for a manager, so pausing and paying can
    // still reach one.
    return engine::FindObjectOfType<GameManager>();
}

} // namespace

void ShopView::Fields(engine::FieldTable& t) {
    BasePopup::Fields(t);
    t.Add("freeCoins", freeCoins);
    t.Add("bindButtonsOnAwake", bindButtonsOnAwake);
}

void ShopView::OnCreate() {
    BasePopup::OnCreate();
    if (bindButtonsOnAwake)
        BindButtons();
}

engine::Button* ShopView::PrepareButton(engine::Transform* node) {
    if (!node)
        return nullptr;
    engine::SceneObject* object = node->Owner();
    auto* button = object->GetComponent<engine::Button>();
    if (!button)
        button = object->AddComponent<engine::Button>();
    // The picture may sit on a child of the button object, so the search covers children as well.
    if (button && !button->TargetGraphic())
        if (auto* picture = object->GetComponentInChildren<engine::Image>(true))
            button->SetTargetGraphic(picture);
    // Old listeners would run beside the new one, and a single click could then ask for two
    // videos.
    if (button)
        button->onClick.RemoveAllListeners();
    return button;
}

engine::Button* ShopView::FreeButton() const {
    return _freeButton.Get();
}

engine::Button* ShopView::CloseButton() const {
    return _closeButton.Get();
}

void ShopView::BindButtons() {
    engine::Ref<ShopView> self(this);
    if (engine::Button* free = PrepareButton(FindDescendant(GetTransform(), FreeName))) {
        free->onClick.AddListener([self] {
            if (ShopView* shop = self.Get())
                shop->WatchAds();
        });
        _freeButton = free;
    }
    if (engine::Button* close = PrepareButton(FindDescendant(GetTransform(), CloseName))) {
        close->onClick.AddListener([self] {
            if (ShopView* shop = self.Get())
                shop->OnCloseClicked();
        });
        _closeButton = close;
    }
    // Set even if a button was not found, so Show does not search again.
    _isBindingDone = true;
}

// ---- showing -------------------------------------------------------------------------------------------

void ShopView::Show() {
    if (GameManager* gm = ShopGameManager())
        gm->SetPause();
    if (!_isBindingDone)
        BindButtons();
    BasePopup::Show(false);
}

void ShopView::OnHidden() {
    GameManager* gm = ShopGameManager();
    // A state other than PAUSE is left alone, so closing the shop does not put a completed level
    // back into play.
    if (gm && gm->CurrentState() == GameManager::State::PAUSE)
        gm->SetPlaying();
}

// ---- buttons -------------------------------------------------------------------------------------------

void ShopView::OnCloseClicked() {
    GameAudio::PlayUiButtonClick();
    Hide();
    GameManager* gm = ShopGameManager();
    if (UIManager* ui = gm ? gm->GetUIManager() : nullptr)
        ui->Show(ViewId::Game);
}

void ShopView::WatchAds() {
    GameAudio::PlayUiButtonClick();
    if (shell::Constant* bridge = shell::Constant::instance.Get()) {
        // The bridge keeps the latest listener and runs it again on a repeated host message: one video
        // pays out once.
        auto paid = std::make_shared<bool>(false);
        // The flag is a shared pointer so that copies of the listener see the same value. Each
        // click on the button makes a new flag, so a second video pays again.
        engine::Ref<ShopView> self(this);
        bridge->openVideo([self, paid] {
            if (*paid)
                return;
            *paid = true;
            if (ShopView* shop = self.Get())
                shop->GrantAndReturn();
        });
        return;
    }
    // On Android a missing bridge means no video and no coins, and the popup stays open. On other
    // platforms the reward is granted at once.
    if (engine::Platform::IsAndroid()) {
        engine::Log::Warning("Constant.instance is null on Android, reward ad cannot be shown.");
        return;
    }
    engine::Log::Warning("Constant.instance is null outside Android, granting reward directly");
    GrantAndReturn();
}

void ShopView::GrantAndReturn() {
    OnFreeClicked();
    Hide();
    GameManager* gm = ShopGameManager();
    if (UIManager* ui = gm ? gm->GetUIManager() : nullptr)
        ui->Show(ViewId::Game);
}

void ShopView::OnFreeClicked() {
    GameManager* gm = ShopGameManager();
    if (!gm)
        return;
    // Exactly one of the two ways runs: the coin view receives the coins if there is one,
    // otherwise the game manager adds them. Without the return, 50 coins would be handed over
    // twice.
    if (auto* coins = dynamic_cast<CoinView*>(gm->GetCoinView())) {
        coins->ReceiveCoin(freeCoins);
        return;
    }
    gm->AddCoin(freeCoins);
}
} // namespace Tessary
