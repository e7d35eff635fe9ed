/*
 * Leads the player through fixed steps by letting through only the click that the current step
 * expects. The TryHandle methods are the gates: each answers whether a click may go on, and an
 * accepted click during the tutorial also moves it to the next step. Steps are shown by fade
 * alpha, while the coin view, the game view and the more-slots button are hidden and later
 * restored. The level event decides, through RefreshForCurrentLevel, whether the tutorial starts
 * or hides. The game manager may come late, so OnUpdate retries the subscription until it
 * succeeds.
 */
#include "puzzle/ui/TutorialView.h"

#include "engine/core/Format.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Resources.h"
#include "engine/ui/FadeGroup.h"
#include "puzzle/core/Block.h"
#include "puzzle/core/BlockConfig.h"
#include "puzzle/core/BoardManager.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/core/Tile.h"
#include "puzzle/core/TrayManager.h"
#include "puzzle/core/TraySlot.h"
#include "puzzle/ui/BasePanel.h"

#include <algorithm>

namespace Tessary {

namespace {

// The coin and game views are found by their registered type names when the game manager does not
// know them, so the tutorial does not depend on their code.
BasePanel* FindPanelByTypeName(const char* typeName) {
    // An object without such a component is passed over, as the cast of a null pointer is null.
    // The first match in the world's order wins.
    for (engine::SceneObject* object : engine::World::Get().AllObjects(true))
        if (auto* panel = dynamic_cast<BasePanel*>(object->GetComponentByName(typeName)))
            return panel;
    return nullptr;
}

BasePanel* CoinViewOf(GameManager* gm) {
    if (BasePanel* view = gm ? gm->GetCoinView() : nullptr)
        return view;
    return FindPanelByTypeName("CoinView");
}

BasePanel* GameViewOf(GameManager* gm) {
    if (BasePanel* view = gm ? gm->GetGameView() : nullptr)
        return view;
    return FindPanelByTypeName("GameView");
}

engine::SceneObject* MoreSlotsObjectOf(GameManager* gm) {
    BoardManager* board = gm ? gm->GetBoardManager() : nullptr;
    TrayManager* tray = board ? board->GetTrayManager() : nullptr;
    // The way through the game manager and its board breaks if either is absent, so the scene is
    // searched for a tray instead.
    if (!tray)
        tray = engine::FindObjectOfType<TrayManager>(true);
    return tray ? tray->MoreSlotsObject() : nullptr;
}

} // namespace

TutorialView* TutorialView::Instance() {
    return engine::Singleton<TutorialView>::Get();
}

void TutorialView::Fields(engine::FieldTable& t) {
    t.Add("rootFadeGroup", rootFadeGroup);
    t.Add("stepRoot", stepRoot);
    t.Add("stepFadeGroups", stepFadeGroups);
    t.Add("hideOnAwake", hideOnAwake);
    t.Add("initialStepIndex", initialStepIndex);
    t.Add("onlyRunOnLevelOne", onlyRunOnLevelOne);
    t.Add("levelIndexForTutorial", levelIndexForTutorial);
    t.Add("autoResolveColorIndicesFromConfigs", autoResolveColorIndicesFromConfigs);
    t.Add("tutorialGreenColorIndex", tutorialGreenColorIndex);
    t.Add("tutorialPinkColorIndex", tutorialPinkColorIndex);
}

// ---- life-cycle ------------------------------------------------------------------------------------------

void TutorialView::OnCreate() {
    // Only one tutorial may hold the singleton. A second one destroys its object, and _inert keeps
    // its OnStart and OnUpdate from acting if they still run.
    if (!engine::Singleton<TutorialView>::Claim(this)) {
        _inert = true;
        engine::Destroy(Owner());
        return;
    }
    engine::Provided<TutorialGate>::Set(this, this);
    CacheReferences();
    // This choice, and initialStepIndex with it, lasts only until OnStart, where
    // RefreshForCurrentLevel either hides the tutorial or shows step 0.
    if (hideOnAwake)
        HideImmediate();
    else
        Show(initialStepIndex);
}

void TutorialView::OnStart() {
    if (_inert)
        return;
    // The colours are settled before the first refresh, since the block gate compares against them
    // from step 0 on.
    if (autoResolveColorIndicesFromConfigs)
        ResolveColorIndicesFromConfigs();
    BindLevelEvent();
    RefreshForCurrentLevel();
}

void TutorialView::OnUpdate() {
    // The game manager may appear after the tutorial.
    if (!_inert && !_boundLevelEvent)
        BindLevelEvent();
}

void TutorialView::OnDestroy() {
    UnbindLevelEvent();
    engine::Singleton<TutorialView>::Release(this);
    engine::Provided<TutorialGate>::Release(this);
}

// ---- references ------------------------------------------------------------------------------------------

void TutorialView::CacheReferences() {
    // Only empty references are filled, so this can run before each show or hide and keeps what
    // the scene has set.
    if (!rootFadeGroup)
        rootFadeGroup = GetComponent<engine::FadeGroup>();
    if (!stepRoot)
        stepRoot = Owner()->FindChild("Root");
    // A list of the wrong length is thrown away whole, even its valid entries. This must come
    // before the return below, because ApplyStepAlphas indexes StepCount entries even when there
    // is no root.
    if (stepFadeGroups.size() != StepCount)
        stepFadeGroups.assign(StepCount, nullptr);
    engine::SceneObject* root = stepRoot.Get();
    if (!root)
        return;
    for (int k = 0; k < StepCount; ++k) {
        auto& group = stepFadeGroups[static_cast<std::size_t>(k)];
        if (group)
            continue;
        // Object names count from 1 and the list from 0: k = 0 looks for "Step1View".
        engine::SceneObject* step = root->FindChild(engine::Format("Step{0}View", k + 1));
        if (!step)
            continue;
        engine::FadeGroup* found = step->GetComponent<engine::FadeGroup>();
        group = found ? found : step->AddComponent<engine::FadeGroup>();
    }
}

void TutorialView::ResolveColorIndicesFromConfigs() {
    bool green = false, pink = false;
    // Colour indices start at 1 and file names at 0: if "Block4" is the first green config, k is 5
    // and the green index becomes 5. The loop ends early once both colours are found; a colour
    // that is not found keeps its authored index.
    for (int k = 1; k <= 21 && !(green && pink); ++k) {
        auto config = engine::Resources::Load<BlockConfig>(
            engine::Format("{0}/Block{1}", BlockConfigResourcesPath, k - 1));
        if (!config)
            continue;
        if (!green && config->color == BlockColor::Green) {
            tutorialGreenColorIndex = k;
            green = true;
        } else if (!pink && config->color == BlockColor::Pink) {
            tutorialPinkColorIndex = k;
            pink = true;
        }
    }
}

// ---- the level event -------------------------------------------------------------------------------------

void TutorialView::BindLevelEvent() {
    if (_boundLevelEvent)
        return;
    GameManager* gm = GameManager::Instance();
    if (!gm)
        return;
    _gm = gm;
    // The listener captures a plain this, so OnDestroy must unsubscribe before the object is gone.
    _levelToken = gm->OnLevelIndexChanged.Subscribe([this](int) { RefreshForCurrentLevel(); });
    _boundLevelEvent = true;
}

void TutorialView::UnbindLevelEvent() {
    // Uses the manager remembered at binding, since the token belongs to that one and Instance
    // might give another.
    if (GameManager* gm = _gm.Get(); gm && _boundLevelEvent)
        gm->OnLevelIndexChanged.Unsubscribe(_levelToken);
    _gm = nullptr;
    _boundLevelEvent = false;
}

void TutorialView::RefreshForCurrentLevel() {
    // A finished tutorial stays hidden through later level changes until Show or
    // StartTutorialAtStep0 clears the flag.
    if (!IsAvailableForCurrentLevel() || _tutorialFinished)
        HideImmediate();
    else
        Show(0);
}

bool TutorialView::IsAvailableForCurrentLevel() const {
    GameManager* gm = GameManager::Instance();
    if (!gm)
        return false;
    return !onlyRunOnLevelOne || gm->CurrentLevelIndex() == levelIndexForTutorial;
}

bool TutorialView::IsTutorialActive() const {
    // When this is false the gates let clicks through, so a hidden tutorial does not block play.
    return _isShowing && _currentStepIndex >= 0 && IsAvailableForCurrentLevel();
}

// ---- showing and hiding ----------------------------------------------------------------------------------

void TutorialView::ApplyStepAlphas(int visibleStep) {
    // One step gets alpha 1 and the others 0. Passing -1 matches no step and so hides them all.
    for (int k = 0; k < StepCount; ++k)
        if (engine::FadeGroup* group = stepFadeGroups[static_cast<std::size_t>(k)].Get())
            group->SetAlpha(k == visibleStep ? 1.f : 0.f);
}

void TutorialView::Show(int stepIndex) {
    CacheReferences();
    _tutorialFinished = false;
    HideOutsideInterface();
    if (engine::FadeGroup* root = rootFadeGroup.Get())
        root->SetAlpha(1.f);
    _isShowing = true;
    ShowStep(stepIndex);
}

void TutorialView::ShowStep(int stepIndex) {
    CacheReferences();
    // Out-of-range steps are pulled to the nearest end: -3 becomes 0, and StepCount becomes
    // StepCount - 1.
    _currentStepIndex = std::clamp(stepIndex, 0, StepCount - 1);
    _isShowing = true;
    HideOutsideInterface();
    if (engine::FadeGroup* root = rootFadeGroup.Get())
        root->SetAlpha(1.f);
    ApplyStepAlphas(_currentStepIndex);
}

void TutorialView::HideImmediate() {
    CacheReferences();
    if (engine::FadeGroup* root = rootFadeGroup.Get())
        root->SetAlpha(0.f);
    ApplyStepAlphas(-1);
    _isShowing = false;
    _currentStepIndex = -1;
    RestoreOutsideInterface();
}

void TutorialView::SetShowing(bool show, int stepIndex) {
    if (show)
        Show(stepIndex);
    else
        HideImmediate();
}

void TutorialView::HideOutsideInterface() {
    _isTutorialHidingMoreSlots = true;
    GameManager* gm = GameManager::Instance();
    // Runs for each step shown, but the two panels are hidden just once until
    // RestoreOutsideInterface clears the flag.
    if (!_externalHiddenApplied) {
        if (BasePanel* coins = CoinViewOf(gm))
            coins->Hide();
        if (BasePanel* game = GameViewOf(gm))
            game->Hide();
        _externalHiddenApplied = true;
    }
    // Outside the block above on purpose of order: the tray can bring this button back, so each
    // step switches it off again.
    if (engine::SceneObject* moreSlots = MoreSlotsObjectOf(gm))
        moreSlots->SetActive(false);
}

void TutorialView::RestoreOutsideInterface() {
    _isTutorialHidingMoreSlots = false;
    // If the tutorial has hidden nothing, it shows nothing. HideImmediate in OnCreate therefore
    // does not open panels that others keep closed.
    if (!_externalHiddenApplied)
        return;
    GameManager* gm = GameManager::Instance();
    if (BasePanel* coins = CoinViewOf(gm))
        coins->Show();
    if (BasePanel* game = GameViewOf(gm))
        game->Show();
    _externalHiddenApplied = false;
    // The more-slots button is not reactivated here: the tray brings it back on its own update.
}

// ---- steps -----------------------------------------------------------------------------------------------

bool TutorialView::NextStep() {
    // On the last step this refuses and leaves the tutorial open, whereas Advance finishes it.
    // From the hidden state, -1, it shows step 0.
    if (_currentStepIndex > StepCount - 2)
        return false;
    ShowStep(_currentStepIndex + 1);
    return true;
}

bool TutorialView::PrevStep() {
    // Refuses both at step 0 and when hidden, where the index is -1.
    if (_currentStepIndex <= 0)
        return false;
    ShowStep(_currentStepIndex - 1);
    return true;
}

void TutorialView::FinishTutorial() {
    // HideImmediate leaves this flag alone, so the next level event still sees the tutorial as
    // finished.
    _tutorialFinished = true;
    HideImmediate();
}

void TutorialView::StartTutorialAtStep0() {
    _tutorialFinished = false;
    Show(0);
}

void TutorialView::Advance() {
    if (_currentStepIndex >= StepCount - 1)
        FinishTutorial();
    else
        ShowStep(_currentStepIndex + 1);
}

// ---- the gates -------------------------------------------------------------------------------------------

bool TutorialView::TryHandleBlockClick(const Block* block) {
    if (!IsTutorialActive())
        return true;
    if (!block)
        return false;
    // Steps 0 and 4 want green and step 2 wants pink. In other steps wanted stays -1, so each
    // block click is refused; a negative colour index has the same effect.
    int wanted = -1;
    if (_currentStepIndex == 0 || _currentStepIndex == 4)
        wanted = tutorialGreenColorIndex;
    else if (_currentStepIndex == 2)
        wanted = tutorialPinkColorIndex;
    if (wanted < 0 || block->ColorIndex() != wanted)
        return false;
    // The step changes before the caller gets its answer, so the click is carried out with the
    // next step already showing.
    Advance();
    return true;
}

bool TutorialView::TryHandleTraySlotClick(const TraySlot* slot) {
    if (!IsTutorialActive())
        return true;
    // Any slot will do, but only in step 1, between the green and the pink block.
    if (!slot || _currentStepIndex != 1)
        return false;
    Advance();
    return true;
}

bool TutorialView::TryHandleTileClick(const Tile* tile) {
    if (!IsTutorialActive())
        return true;
    // Steps 3 and 5 each take a click on an empty tile; an occupied one is refused and the step
    // stays.
    if (!tile || (_currentStepIndex != 3 && _currentStepIndex != 5) || !tile->IsEmpty())
        return false;
    Advance();
    return true;
}
} // namespace Tessary
