/*
 * Keeps the play screen in step with the current level: RefreshForLevel derives the level text,
 * the booster locks and the guides from one level number and the game configuration. It runs from
 * the level event subscribed in OnEnable, and through Refresh on enabling and on start. Guides are
 * FadeGroups switched at once, without the panel fade, and each is paired with a flag that
 * OnUpdate reads to dismiss them at a press. OnStart hands the boosters their board actions and
 * wires the settings button, which hides this view and opens the settings.
 */
#include "puzzle/ui/GameView.h"

#include "engine/core/Format.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/TextLabel.h"
#include "puzzle/core/BoardManager.h"
#include "puzzle/core/GameAudio.h"
#include "puzzle/core/GameConfig.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/ui/LanguageTable.h"
#include "puzzle/ui/LocalizedText.h"
#include "puzzle/ui/TutorialView.h"
#include "puzzle/ui/UIManager.h"

#include <algorithm>
#include <string>

namespace Tessary {

namespace {

// The level number in both languages: Chinese from the authored format, English from the language
// table's "game.level" when it has one (else the same text).
void ShowLevelText(engine::TextLabel* label, const std::string& chineseFormat, int level) {
    if (!label)
        return;
    // An empty format is replaced by "{0}", so level 5 reads "5" instead of "第5关". The English
    // text then skips the language table as well, which keeps the bare number in both languages.
    std::string chinese = engine::Format(chineseFormat.empty() ? std::string("{0}") : chineseFormat, level);
    if (auto* localized = label->Owner()->GetComponent<LocalizedText>()) {
        std::string english = !chineseFormat.empty() && LanguageTable::Has("game.level")
                                  ? engine::Format(LanguageTable::English("game.level"), level)
                                  : chinese;
        localized->SetText(chinese, english);
        return;
    }
    label->SetText(chinese);
}

bool TutorialActive() {
    TutorialView* tutorial = TutorialView::Instance();
    return tutorial && tutorial->IsTutorialActive();
}

} // namespace

void GameView::Fields(engine::FieldTable& t) {
    BasePanel::Fields(t);
    t.Add("boardManager", boardManager);
    t.Add("zoomGuideView", zoomGuideView);
    t.Add("magicGuideView", magicGuideView);
    t.Add("brushGuideView", brushGuideView);
    t.Add("magnetGuideView", magnetGuideView);
    t.Add("boosterMagic", boosterMagic);
    t.Add("boosterBrush", boosterBrush);
    t.Add("boosterMagnet", boosterMagnet);
    t.Add("settingButton", settingButton);
    t.Add("levelText", levelText);
    t.Add("levelTextFormat", levelTextFormat);
}

GameManager* GameView::FindGameManager() {
    if (GameManager* gm = GameManager::Instance())
        return gm;
    return engine::FindObjectOfType<GameManager>();
}

// The switch has no default; a value outside the enum, such as a cast integer, falls through to
// the null return, so callers must check the result.
BoosterButton* GameView::GetBooster(BoosterButton::BoosterType type) const {
    switch (type) {
    case BoosterButton::BoosterType::Magic:
        return boosterMagic.Get();
    case BoosterButton::BoosterType::Brush:
        return boosterBrush.Get();
    case BoosterButton::BoosterType::Magnet:
        return boosterMagnet.Get();
    }
    return nullptr;
}

engine::Button* GameView::SettingButton() const {
    return settingButton.Get();
}

bool GameView::IsAnyGuideShowing() const {
    return _zoomGuideShowing || _magicGuideShowing || _brushGuideShowing || _magnetGuideShowing;
}

// ---- life cycle ----------------------------------------------------------------------------------------

void GameView::OnCreate() {
    BasePanel::OnCreate();
    FindGuide(zoomGuideView, "zoomGuideView", "ZoomGuideView");
    FindGuide(magicGuideView, "magicGuideView", "MagicGuideView");
    FindGuide(brushGuideView, "brushGuideView", "BrushGuideView");
    FindGuide(magnetGuideView, "magnetGuideView", "MagnetGuideView");
    // This must follow the lookups, so that guides found by name are hidden along with the
    // authored ones. It also gives flags and groups a common starting state before the first
    // refresh.
    HideAllGuides();
}

// Fills an unset guide from the direct children only; deeper descendants are not searched. The
// capitalised name is tried after a full pass for the other one has failed, so the first spelling
// wins whatever the order of the children. A child without a FadeGroup gets one, since guides are
// shown and hidden through it. With no match the reference stays null, which SetGuide accepts.
void GameView::FindGuide(engine::Ref<engine::FadeGroup>& guide, const char* name, const char* capitalised) {
    if (guide)
        return;
    engine::SceneObject* child = nullptr;
    for (engine::SceneObject* c : Owner()->Children())
        if (c->Name() == name) {
            child = c;
            break;
        }
    if (!child)
        for (engine::SceneObject* c : Owner()->Children())
            if (c->Name() == capitalised) {
                child = c;
                break;
            }
    if (!child)
        return;
    auto* group = child->GetComponent<engine::FadeGroup>();
    guide = group ? group : child->AddComponent<engine::FadeGroup>();
}

void GameView::OnEnable() {
    if (GameManager* gm = FindGameManager()) {
        engine::Ref<GameView> self(this);
        _levelToken = gm->OnLevelIndexChanged.Subscribe([self](int level) {
            if (GameView* view = self.Get())
                view->RefreshForLevel(level);
        });
        // The manager is remembered so that OnDisable returns the token to the same object that
        // issued it, even if a new search would find another one.
        _subscribedTo = gm;
    }
    // Level changes are not heard while the view is disabled, so the current level is read again
    // on every enable.
    Refresh();
}

void GameView::OnDisable() {
    if (GameManager* gm = _subscribedTo.Get())
        gm->OnLevelIndexChanged.Unsubscribe(_levelToken);
    // Dropping the reference keeps a later disable from using the old token again when no new
    // subscription was made in between.
    _subscribedTo = nullptr;
}

void GameView::OnStart() {
    BindBoosters();
    engine::Ref<GameView> self(this);
    SetSettingClickListener([self] {
        if (GameView* view = self.Get())
            view->OnSettingClicked();
    });
    Refresh();
}

void GameView::OnUpdate() {
    if (!IsAnyGuideShowing())
        return;
    // Input is polled here instead of being taken from a click event, so a press anywhere on the
    // screen dismisses the guides, not just one that lands on them.
    if (engine::Input::GetMouseButtonDown(0) || engine::Input::TouchCount() > 0)
        HideAllGuides();
}

// ---- boosters and settings ---------------------------------------------------------------------------

void GameView::BindBoosters() {
    // An unset board is the game manager's, so a view made from its template anywhere still works.
    if (!boardManager)
        if (GameManager* gm = FindGameManager())
            boardManager = gm->GetBoardManager();
    if (!boardManager)
        return;
    // The listeners capture a Ref to the board and not the view, so they do not depend on the
    // view's lifetime and do nothing once the board is gone. SetClickListener replaces the former
    // callback, so binding again does not stack actions.
    engine::Ref<BoardManager> board = boardManager;
    if (BoosterButton* magic = boosterMagic.Get())
        magic->SetClickListener([board] {
            if (BoardManager* b = board.Get())
                b->ShowWandTool();
        });
    if (BoosterButton* brush = boosterBrush.Get())
        brush->SetClickListener([board] {
            if (BoardManager* b = board.Get())
                b->TryCleanTray();
        });
    if (BoosterButton* magnet = boosterMagnet.Get())
        magnet->SetClickListener([board] {
            if (BoardManager* b = board.Get())
                b->TryUseMagnet();
        });
}

void GameView::SetSettingClickListener(Action action) {
    engine::Button* button = settingButton.Get();
    if (!button)
        return;
    // The old listeners are removed even when the new action is empty, so passing an empty
    // function leaves the button without run-time listeners.
    button->onClick.RemoveAllListeners();
    if (action)
        button->onClick.AddListener(std::move(action));
}

void GameView::OnSettingClicked() {
    GameAudio::PlayUiButtonClick();
    GameManager* gm = FindGameManager();
    // Hide is called only inside the two branches that have something to open the settings with;
    // when neither a UI manager nor a settings view is found, the game view stays up.
    if (UIManager* ui = gm ? gm->GetUIManager() : nullptr) {
        Hide();
        ui->Show(ViewId::Setting);
        return;
    }
    if (BasePanel* settings = UIManager::FindSceneView(ViewId::Setting)) {
        Hide();
        settings->Show();
    }
}

// ---- refresh -------------------------------------------------------------------------------------------

void GameView::Refresh() {
    GameManager* gm = FindGameManager();
    RefreshForLevel(gm ? gm->CurrentLevelIndex() : 1);
}

void GameView::RefreshForLevel(int level) {
    int shown = std::max(level, 1);
    ShowLevelText(levelText.Get(), levelTextFormat, shown);

    GameManager* gm = FindGameManager();
    const GameConfig* config = gm ? gm->GetGameConfig() : nullptr;
    using Level = int GameConfig::*;
    // The pointer to member lets one lambda read any of the unlock fields. The floor of 1 matters
    // when the configuration is missing or holds 0: the shown level is at least 1 too, so the
    // booster counts as unlocked.
    auto unlockAt = [config](Level field) { return config ? std::max(config->*field, 1) : 1; };
    // A guide level of 0 (or a negative one) never matches: levels start at 1.
    auto guideAt = [config](Level field) { return config ? std::max(config->*field, 0) : 0; };

    struct Lock {
        BoosterButton* button;
        int level;
    };
    // A booster opens on its unlock level itself: with an unlock level of 5 it is locked at 4 and
    // free at 5. SetLocked is called on every refresh, so it also restores the icon and badges
    // when a level change lifts the lock.
    for (Lock lock : {Lock{boosterMagic.Get(), unlockAt(&GameConfig::magicUnlockLevel)},
                      Lock{boosterBrush.Get(), unlockAt(&GameConfig::brushUnlockLevel)},
                      Lock{boosterMagnet.Get(), unlockAt(&GameConfig::magnetUnlockLevel)}})
        if (lock.button)
            lock.button->SetLocked(shown < lock.level, lock.level);

    // The tutorial state is sampled once per refresh, so a guide held back by a running tutorial
    // does not appear when the tutorial ends, but at the next refresh for its level.
    bool tutorial = TutorialActive();
    int zoomLevel = guideAt(&GameConfig::zoomGuideLevel);
    // The four guide tests are independent of each other, so guides configured for the same level
    // show together. A level that does not match hides its guide, which also clears one left over
    // from the previous level.
    SetGuide(zoomGuideView.Get(), _zoomGuideShowing, zoomLevel > 0 && !tutorial && zoomLevel == shown);
    SetGuide(magicGuideView.Get(), _magicGuideShowing,
             !tutorial && guideAt(&GameConfig::magicGuideLevel) == shown);
    SetGuide(brushGuideView.Get(), _brushGuideShowing,
             !tutorial && guideAt(&GameConfig::brushGuideLevel) == shown);
    SetGuide(magnetGuideView.Get(), _magnetGuideShowing,
             !tutorial && guideAt(&GameConfig::magnetGuideLevel) == shown);
}

void GameView::HideAllGuides() {
    SetGuide(zoomGuideView.Get(), _zoomGuideShowing, false);
    SetGuide(magicGuideView.Get(), _magicGuideShowing, false);
    SetGuide(brushGuideView.Get(), _brushGuideShowing, false);
    SetGuide(magnetGuideView.Get(), _magnetGuideShowing, false);
}

// The flag must be the one that belongs to the guide passed in. A missing guide clears it, so
// IsAnyGuideShowing never reports something that cannot be seen.
void GameView::SetGuide(engine::FadeGroup* guide, bool& flag, bool visible) {
    if (!guide) {
        flag = false;
        return;
    }
    guide->SetAlpha(visible ? 1.f : 0.f);
    guide->SetInteractable(false);
    // A visible guide blocks raycasts without being interactable, which keeps a press from
    // reaching the interface beneath it. A hidden one must stop blocking, because its object stays
    // active and would otherwise swallow presses unseen.
    guide->SetBlocksRaycasts(visible);
    flag = visible;
}
} // namespace Tessary
