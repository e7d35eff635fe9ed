/*
 * Keeps one booster's count of uses in memory and in the preference store, and turns a click into
 * either a spent use or a purchase. OnCreate loads or seeds the count; later changes come from
 * OnClick and the purchase path, which both refresh the looks and then save. The effect of a spent
 * use is left to the callback given to SetClickListener, so this code knows nothing of the board.
 * While the lock is set, a refresh updates the count text but not the badges, and unlocking brings
 * them back in line with the count.
 */
#include "puzzle/ui/BoosterButton.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "puzzle/core/GameAudio.h"
#include "puzzle/core/GameConfig.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/ui/BasePanel.h"
#include "puzzle/ui/LanguageTable.h"
#include "puzzle/ui/LocalizedText.h"
#include "puzzle/ui/UIManager.h"

#include <algorithm>
#include <string>

namespace Tessary {

namespace {

// The lock shows a level number: the Chinese form from the house format, the English one from the
// language table when it has the entry.
void ShowLockText(engine::TextLabel* label, const char* chineseFormat, int level) {
    if (!label)
        return;
    std::string chinese = engine::Format(chineseFormat, level);
    // When the label carries a LocalizedText, both languages go to that component and the label is
    // not written directly. Without a language table entry the Chinese text serves for both.
    if (auto* localized = label->Owner()->GetComponent<LocalizedText>()) {
        std::string english = LanguageTable::Has("game.level")
                                  ? engine::Format(LanguageTable::English("game.level"), level)
                                  : chinese;
        localized->SetText(chinese, english);
        return;
    }
    label->SetText(chinese);
}

GameManager* FindGameManager() {
    if (GameManager* gm = GameManager::Instance())
        return gm;
    // The scene search serves callers that run while Instance() is still null, so InitialUses can
    // reach the configuration even then.
    return engine::FindObjectOfType<GameManager>();
}

} // namespace

void BoosterButton::Fields(engine::FieldTable& t) {
    t.Add("boosterType", boosterType);
    t.Add("boosterIcon", boosterIcon);
    t.Add("boosterValue", boosterValue);
    t.Add("boosterValueRoot", boosterValueRoot);
    t.Add("coinBar", coinBar);
    t.Add("coinPriceValue", coinPriceValue);
    t.Add("lockObject", lockObject);
    t.Add("levelLockTxt", levelLockTxt);
    t.Add("button", button);
    t.Add("buyOneUsePrice", buyOneUsePrice);
}

const char* BoosterButton::TypeName(BoosterType type) {
    switch (type) {
    case BoosterType::Magic:
        return "Magic";
    case BoosterType::Brush:
        return "Brush";
    case BoosterType::Magnet:
        return "Magnet";
    }
    return nullptr;
}

// A value without a name falls back to its number, so 7 gives "Booster_7_Uses" and keys stay
// distinct. The result is the storage key: changing a name or the format would leave counts
// already stored unread.
std::string BoosterButton::UsesKey(BoosterType type) {
    const char* name = TypeName(type);
    std::string text = name ? std::string(name) : std::to_string(static_cast<int>(type));
    return engine::Format("Booster_{0}_Uses", text);
}

std::string BoosterButton::UsesKey() const {
    return UsesKey(boosterType);
}

// ---- creation --------------------------------------------------------------------------------------------

void BoosterButton::OnCreate() {
    if (!button)
        button = GetComponent<engine::Button>();
    if (engine::Button* b = button.Get()) {
        // Clearing first keeps OnClick from being added on top of other run-time listeners. The
        // lambda holds a Ref instead of a bare this, so a click that arrives after this component
        // is gone does nothing.
        b->onClick.RemoveAllListeners();
        engine::Ref<BoosterButton> self(this);
        b->onClick.AddListener([self] {
            if (BoosterButton* booster = self.Get())
                booster->OnClick();
        });
    }

    std::string key = UsesKey();
    if (engine::Prefs::Has(key)) {
        // The initial uses are only the fallback of the read: a stored count always wins.
        _remainingUses = std::max(engine::Prefs::GetInt(key, InitialUses()), 0);
    } else {
        // The seed is stored at once, so a later change to the configured initial uses no longer
        // affects this booster on a device that has the key.
        _remainingUses = InitialUses();
        SaveUses();
    }
    RefreshVisual();
}

// Negative configured values count as 0, which starts the button on its price badge. A missing
// manager or configuration gives FallbackInitialUses.
int BoosterButton::InitialUses() const {
    GameManager* gm = FindGameManager();
    GameConfig* config = gm ? gm->GetGameConfig() : nullptr;
    if (!config)
        return FallbackInitialUses;
    switch (boosterType) {
    case BoosterType::Magic:
        return std::max(config->magicInitialUses, 0);
    case BoosterType::Brush:
        return std::max(config->brushInitialUses, 0);
    case BoosterType::Magnet:
        return std::max(config->magnetInitialUses, 0);
    }
    return FallbackInitialUses;
}

void BoosterButton::SaveUses() const {
    engine::Prefs::SetInt(UsesKey(), _remainingUses);
    engine::Prefs::Save();
}

// ---- looks -------------------------------------------------------------------------------------------

void BoosterButton::SetShown(engine::RectTransform* rect, bool shown) {
    if (rect)
        rect->Owner()->SetActive(shown);
}

// The text is updated even under a lock, but the early return leaves the badges as SetLocked hid
// them. Otherwise exactly one of the two is asked to show: the count at 1 or more, the price at 0.
void BoosterButton::RefreshVisual() {
    SetCount(_remainingUses);
    if (_isLocked)
        return;
    SetShown(boosterValueRoot.Get(), _remainingUses > 0);
    SetShown(coinBar.Get(), _remainingUses <= 0);
}

void BoosterButton::SetIcon(const std::shared_ptr<engine::Sprite>& picture) {
    engine::Image* icon = boosterIcon.Get();
    if (!icon || !picture)
        return;
    icon->SetSprite(picture);
}

void BoosterButton::SetCount(int count) {
    if (engine::TextLabel* label = boosterValue.Get())
        label->SetText(std::to_string(count));
}

void BoosterButton::SetPrice(int price) {
    if (engine::TextLabel* label = coinPriceValue.Get())
        label->SetText(std::to_string(price));
}

void BoosterButton::SetCoinBarVisible(bool visible) {
    SetShown(coinBar.Get(), visible);
}

// _isLocked is written first because RefreshVisual, called at the end of the unlocking path,
// returns early while it is set. The level text is written on unlocking too, although the overlay
// is then inactive.
void BoosterButton::SetLocked(bool isLocked, int unlockLevel) {
    _isLocked = isLocked;
    if (engine::SceneObject* lock = lockObject.Get())
        lock->SetActive(isLocked);
    ShowLockText(levelLockTxt.Get(), LockTextFormat, std::max(unlockLevel, 1));
    if (isLocked) {
        if (engine::Image* icon = boosterIcon.Get())
            icon->SetEnabled(false);
        SetShown(boosterValueRoot.Get(), false);
        SetShown(coinBar.Get(), false);
        SetInteractable(false);
        return;
    }
    if (engine::Image* icon = boosterIcon.Get())
        icon->SetEnabled(true);
    SetInteractable(true);
    RefreshVisual();
}

void BoosterButton::SetInteractable(bool interactable) {
    if (engine::Button* b = button.Get())
        b->SetInteractable(interactable);
}

void BoosterButton::SetClickListener(Action action) {
    _onBoosterActivated = std::move(action);
}

// ---- clicks ------------------------------------------------------------------------------------------

void BoosterButton::OnClick() {
    // OnClick is public and can be called without the button, so the lock is checked here as well
    // as through the button's interactable state.
    if (_isLocked)
        return;
    GameAudio::PlayUiButtonClick();
    if (_remainingUses <= 0) {
        BuyOneUseOrOpenShop();
        return;
    }
    // The use is spent before the board is asked: a board that refuses does not give it back.
    --_remainingUses;
    // The lower count is shown and stored before the callback runs, so a callback that reads
    // RemainingUses gets the new value.
    RefreshVisual();
    SaveUses();
    if (_onBoosterActivated)
        _onBoosterActivated();
}

void BoosterButton::BuyOneUseOrOpenShop() {
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        const char* name = TypeName(boosterType);
        engine::Log::Warning(
            engine::Format("[BoosterButton] GameManager.Instance is null. Cannot buy booster use for {0}.",
                           name ? std::string(name) : std::to_string(static_cast<int>(boosterType))));
        return;
    }
    // A price of 0 or less skips both the coin check and the charge. At 250, a player with 249
    // coins is sent to the shop, and one with exactly 250 buys and is left with 0.
    if (buyOneUsePrice > 0) {
        if (gm->CurrentCoin() < buyOneUsePrice) {
            // The UI manager is preferred; without one, a shop view found in the scene is shown
            // directly. In both cases the count and the coins stay untouched.
            if (UIManager* ui = gm->GetUIManager())
                ui->Show(ViewId::Shop);
            else if (BasePanel* shop = UIManager::FindSceneView(ViewId::Shop))
                shop->Show();
            return;
        }
        gm->SetCoin(gm->CurrentCoin() - buyOneUsePrice);
    }
    // This is reached with no use left, so the count normally goes from 0 to 1 and the refresh
    // swaps the price badge for the count badge.
    ++_remainingUses;
    RefreshVisual();
    SaveUses();
}
} // namespace Tessary
