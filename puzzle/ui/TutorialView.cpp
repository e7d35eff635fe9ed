#include "puzzle/ui/TutorialView.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "puzzle/core/Block.h"
#include "puzzle/core/GameManager.h"
#include "puzzle/core/Tile.h"
#include "puzzle/core/TraySlot.h"

#include <algorithm>

namespace Tessary {

namespace {
engine::Ref<TutorialView>& InstanceSlot() {
    static engine::Ref<TutorialView> instance;
    return instance;
}
} // namespace

TutorialView* TutorialView::Instance() {
    return InstanceSlot().Get();
}

void TutorialView::Fields(engine::FieldTable& t) {
    t.Add("hideOnAwake", hideOnAwake);
    t.Add("initialStepIndex", initialStepIndex);
    t.Add("onlyRunOnLevelOne", onlyRunOnLevelOne);
    t.Add("levelIndexForTutorial", levelIndexForTutorial);
    t.Add("tutorialGreenColorIndex", tutorialGreenColorIndex);
    t.Add("tutorialPinkColorIndex", tutorialPinkColorIndex);
}

void TutorialView::OnCreate() {
    TutorialView* existing = Instance();
    if (existing && existing != this) {
        engine::Destroy(Owner());
        return;
    }
    InstanceSlot() = this;
    if (hideOnAwake)
        HideImmediate();
    else
        Show(initialStepIndex);
}

void TutorialView::OnDestroy() {
    if (Instance() == this)
        InstanceSlot() = nullptr;
}

bool TutorialView::IsAvailableForCurrentLevel() const {
    GameManager* gm = GameManager::Instance();
    if (!gm)
        return false;
    return !onlyRunOnLevelOne || gm->CurrentLevelIndex() == levelIndexForTutorial;
}

bool TutorialView::IsTutorialActive() const {
    return _isShowing && _currentStepIndex >= 0 && IsAvailableForCurrentLevel();
}

void TutorialView::Show(int stepIndex) {
    _tutorialFinished = false;
    _isTutorialHidingMoreSlots = true;
    _isShowing = true;
    ShowStep(stepIndex);
}

void TutorialView::ShowStep(int stepIndex) {
    _currentStepIndex = std::clamp(stepIndex, 0, StepCount - 1);
    _isShowing = true;
    _isTutorialHidingMoreSlots = true;
}

void TutorialView::HideImmediate() {
    _isShowing = false;
    _currentStepIndex = -1;
    _isTutorialHidingMoreSlots = false;
}

bool TutorialView::NextStep() {
    if (_currentStepIndex > StepCount - 2)
        return false;
    ShowStep(_currentStepIndex + 1);
    return true;
}

bool TutorialView::PrevStep() {
    if (_currentStepIndex <= 0)
        return false;
    ShowStep(_currentStepIndex - 1);
    return true;
}

void TutorialView::FinishTutorial() {
    _tutorialFinished = true;
    HideImmediate();
}

void TutorialView::Advance() {
    if (_currentStepIndex >= StepCount - 1)
        FinishTutorial();
    else
        ShowStep(_currentStepIndex + 1);
}

bool TutorialView::TryHandleBlockClick(const Block* block) {
    if (!IsTutorialActive())
        return true;
    if (!block)
        return false;
    int wanted = -1;
    if (_currentStepIndex == 0 || _currentStepIndex == 4)
        wanted = tutorialGreenColorIndex;
    else if (_currentStepIndex == 2)
        wanted = tutorialPinkColorIndex;
    if (wanted < 0 || block->ColorIndex() != wanted)
        return false;
    Advance();
    return true;
}

bool TutorialView::TryHandleTraySlotClick(const TraySlot* slot) {
    if (!IsTutorialActive())
        return true;
    if (!slot || _currentStepIndex != 1)
        return false;
    Advance();
    return true;
}

bool TutorialView::TryHandleTileClick(const Tile* tile) {
    if (!IsTutorialActive())
        return true;
    if (!tile || (_currentStepIndex != 3 && _currentStepIndex != 5) || !tile->IsEmpty())
        return false;
    Advance();
    return true;
}

ENGINE_COMPONENT(TutorialView)

} // namespace Tessary
