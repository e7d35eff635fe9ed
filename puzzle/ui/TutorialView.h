// Tessary::TutorialView — the first level's six gated steps, shown one step picture at a time over
// the board.
//
// While it is active only the tap the current step asks for goes through (the board asks the three
// TryHandle... gates), and that tap advances the step; the game view, the coin view and the tray's
// more-slots button are hidden meanwhile. It is not a view of the UIManager: it shows and hides by
// setting the opacity of its own fade groups only (never their input flags).
//
//   step 0  a green block      1  any tray slot      2  a pink block
//   step 3  an empty tile      4  a green block      5  an empty tile -> finished, hidden
//
// Every level change (a replay too) restarts an unfinished tutorial at step 0 when it is available
// for the new level, and hides it otherwise. "Finished" lasts for this tutorial object only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "puzzle/core/TutorialGate.h"

#include <vector>

namespace engine {
class FadeGroup;
class SceneObject;
} // namespace engine

namespace Tessary {

class Block;
class GameManager;
class Tile;
class TraySlot;

class TutorialView : public engine::Component, public TutorialGate {
public:
    static constexpr int StepCount = 6;
    static constexpr const char* BlockConfigResourcesPath = "Configs/Blocks";
    static TutorialView* Instance(); // the one tutorial of the scene

    // ---- authored ------------------------------------------------------------------------------------
    engine::Ref<engine::FadeGroup> rootFadeGroup;               // unset: the one on this object
    engine::Ref<engine::SceneObject> stepRoot;                  // unset: the direct child "Root"
    std::vector<engine::Ref<engine::FadeGroup>> stepFadeGroups; // 6; empty ones: "Root/Step{k}View"
    bool hideOnAwake = true;
    int initialStepIndex = 0; // shown at creation when hideOnAwake is off
    bool onlyRunOnLevelOne = true;
    int levelIndexForTutorial = 1;
    bool autoResolveColorIndicesFromConfigs = true; // the two colours from the block configs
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
    bool IsTutorialHidingMoreSlots() const override { return _isTutorialHidingMoreSlots; } // read by the tray
    bool IsAvailableForCurrentLevel() const; // needs a game manager
    bool IsTutorialActive() const override;  // showing a step on a level it is available for

    // ---- steps ---------------------------------------------------------------------------------------
    void Show(int stepIndex);     // starts (again): not finished, outside interface hidden
    void ShowStep(int stepIndex); // clamped to 0..5
    void HideImmediate();         // hidden at once; the game and coin views come back (animated)
    void Hide() { HideImmediate(); }
    void SetShowing(bool show, int stepIndex); // Show(stepIndex) or HideImmediate()
    bool NextStep();                           // false at the last step; while hidden shows step 0
    bool PrevStep();                           // false at step 0 or while hidden
    void FinishTutorial();
    void StartTutorialAtStep0();
    void ResolveColorIndicesFromConfigs(); // the first Green and the first Pink config, by cell value

    // ---- the board's gates: true lets the tap proceed -------------------------------------------------
    bool TryHandleBlockClick(const Block* block) override;
    bool TryHandleTraySlotClick(const TraySlot* slot) override;
    bool TryHandleTileClick(const Tile* tile) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void CacheReferences();
    void ApplyStepAlphas(int visibleStep); // -1: every step transparent
    void HideOutsideInterface();
    void RestoreOutsideInterface();
    void BindLevelEvent();
    void UnbindLevelEvent();
    void RefreshForCurrentLevel();
    void Advance(); // the current step's tap was made: the next step, or finished after the last

    bool _isShowing = false;
    int _currentStepIndex = -1;
    bool _isTutorialHidingMoreSlots = false;
    engine::Ref<GameManager> _gm;
    engine::EventToken _levelToken = 0;
    bool _boundLevelEvent = false;
    bool _tutorialFinished = false;
    bool _externalHiddenApplied = false;
    bool _inert = false; // a duplicate waiting for its destruction
};

} // namespace Tessary
