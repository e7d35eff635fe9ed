// Tessary::TutorialView — the first level's six gated steps: while active, only the tap the current
// step asks for goes through, and it advances the step.
//
// This holds the tutorial's state and its tap gates, which the board and the tray consult; the step
// pictures, the hole mask and the pointing hand are drawn by the tutorial's interface work.
#pragma once

#include "engine/core/Component.h"

namespace Tessary {

class Block;
class Tile;
class TraySlot;

class TutorialView : public engine::Component {
public:
    static constexpr int StepCount = 6;
    static TutorialView* Instance();

    // ---- authored ------------------------------------------------------------------------------------
    bool hideOnAwake = true;
    int initialStepIndex = 0;
    bool onlyRunOnLevelOne = true;
    int levelIndexForTutorial = 1;
    int tutorialGreenColorIndex = 5;
    int tutorialPinkColorIndex = 10;

    void Fields(engine::FieldTable& t) override;

    // ---- state -------------------------------------------------------------------------------------
    int TotalSteps() const { return StepCount; }
    bool IsShowing() const { return _isShowing; }
    void SetIsShowing(bool showing) { _isShowing = showing; }
    int CurrentStepIndex() const { return _currentStepIndex; } // 0..5 while showing, -1 when hidden
    void SetCurrentStepIndex(int index) { _currentStepIndex = index; }
    int CurrentStepNumber() const { return _currentStepIndex + 1; }
    bool IsTutorialHidingMoreSlots() const { return _isTutorialHidingMoreSlots; } // read by the tray
    bool IsAvailableForCurrentLevel() const;
    bool IsTutorialActive() const;

    // ---- steps ---------------------------------------------------------------------------------------
    void Show(int stepIndex);
    void ShowStep(int stepIndex); // clamped to 0..5
    void HideImmediate();
    void Hide() { HideImmediate(); }
    bool NextStep();
    bool PrevStep();
    void FinishTutorial();

    // ---- the board's gates: true lets the tap proceed -------------------------------------------------
    bool TryHandleBlockClick(const Block* block);
    bool TryHandleTraySlotClick(const TraySlot* slot);
    bool TryHandleTileClick(const Tile* tile);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Advance(); // the current step's tap was made: the next step, or finished after the last

    bool _isShowing = false;
    int _currentStepIndex = -1;
    bool _isTutorialHidingMoreSlots = false;
    bool _tutorialFinished = false;
};

} // namespace Tessary
