/*
 * Runs the panels around a level: the pause and ways on after a death, the time-over and win
 * buttons, the opening bar, and the hand-over from the player's death to a panel. Replay and Die
 * take their buttons as messages registered at creation, and their reloads and hub returns go
 * through the FlowScenes helpers. LevelPanels puts its own signal object into the player's
 * losePopup; once the player activates that signal, OnUpdate opens deathPanel.
 */
#include "runner/flow/EndPanels.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/physics3d/Body.h"
#include "engine/ui/Image.h"
#include "runner/flow/FlowScenes.h"
#include "runner/player/MonkeyMove.h"
#include "runner/tips/TipMask.h"
#include "shell/Constant.h"

namespace runner {

namespace {
MonkeyMove* ThePlayer() {
    return engine::FindObjectOfType<MonkeyMove>();
}
} // namespace

// ---- Replay ----------------------------------------------------------------------------------------------

void Replay::OnCreate() {
    RegisterMessage("PlayAgain", [this] { PlayAgain(); });
    RegisterMessage("RecoverPlay", [this] { RecoverPlay(); });
    RegisterMessage("MainMenu", [this] { MainMenu(); });
}

// The pause is tied to the panel being enabled, so hiding it, as RecoverPlay does, is enough to
// let time run again through OnDisable.
void Replay::OnEnable() {
    engine::Time::SetTimeScale(0);
}

void Replay::OnDisable() {
    engine::Time::SetTimeScale(1);
}

void Replay::PlayAgain() {
    ReloadActiveScene();
}

// The exact origin serves as the mark for "not set": CollisionPos (0, 0, 0) gives rePos, while (4,
// 1, -20) gives itself.
engine::Vec3 Replay::ReviveAnchor(const MonkeyMove& player) {
    // The anchor is only ever set by standing on a "Missile"; before that it is still the origin.
    return player.CollisionPos == engine::Vec3(0, 0, 0) ? player.rePos : player.CollisionPos;
}

void Replay::RecoverPlay() {
    shell::Constant* bridge = shell::Constant::instance.Get();
    if (!bridge)
        return;
    // The reward may arrive after this panel is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    engine::Ref<Replay> self(this);
    bridge->openVideo([self] {
        // Looked up when the reward arrives, not before the video, so no player pointer is kept
        // across the wait.
        if (MonkeyMove* player = ThePlayer()) {
            engine::Vec3 at = ReviveAnchor(*player);
            if (auto* body = player->GetComponent<engine::Body>()) {
                // Without this the speed of the fall would carry on from the anchor.
                body->SetVelocity({0, 0, 0});
                body->SetPosition(at);
            }
            // Also serves a player that has no body.
            player->GetTransform()->SetPosition(at);
            // A player with health left keeps it; only one at 0 or below is refilled.
            if (player->Health() <= 0)
                player->ResetHealthAndStamina();
        }
        if (Replay* r = self.Get())
            r->Owner()->SetActive(false);
    });
}

void Replay::MainMenu() {
    engine::Log::Info("返回MainMenu");
    LoadSceneResumed(HubSceneName);
}

// ---- Die -------------------------------------------------------------------------------------------------

void Die::OnCreate() {
    RegisterMessage("RePlay", [this] { RePlay(); });
    RegisterMessage("Back", [this] { Back(); });
}

void Die::RePlay() {
    ReloadActiveScene();
}

void Die::Back() {
    LoadSceneResumed(HubSceneName);
}

// ---- New_Loading2 ----------------------------------------------------------------------------------------

void New_Loading2::Fields(engine::FieldTable& t) {
    t.Add("image", image);
    t.Add("i", i);
    t.Add("loadingOver", loadingOver);
    t.Add("maxNum", maxNum);
}

void New_Loading2::OnEnable() {
    // Only an unset image is searched for, hidden children included; the first filled one found is
    // kept for later enables.
    if (!image)
        for (engine::Image* candidate : Owner()->GetComponentsInChildren<engine::Image>(true))
            if (candidate->Type() == engine::ImageType::Filled) {
                image = candidate;
                break;
            }
    i = 0;
    loadingOver = false;
    if (engine::Image* fill = image.Get())
        fill->SetFillAmount(0);
}

void New_Loading2::OnUpdate() {
    if (loadingOver)
        return;
    i += engine::Time::DeltaTime();
    // With maxNum 40, 10 seconds give a fill of 0.25. A maxNum of 0 or less shows a full bar
    // without dividing by it, and the test below then ends the bar in the same update.
    if (engine::Image* fill = image.Get())
        fill->SetFillAmount(maxNum > 0 ? i / maxNum : 1);
    if (i >= maxNum) {
        loadingOver = true;
        Owner()->SetActive(false);
    }
}

// ---- LevelPanels -----------------------------------------------------------------------------------------

void LevelPanels::Fields(engine::FieldTable& t) {
    t.Add("deathPanel", deathPanel);
}

void LevelPanels::OnStart() {
    // The player shows its popup from inside a contact, in the middle of a physics step; the panel itself
    // opens in the frame's update, like every other interface change.
    _signal = engine::SceneObject::Create("DeathSignal");
    // Starts inactive because its active state is the message: active means a death is waiting to
    // be handled.
    _signal->SetActive(false);
    Claim();
}

void LevelPanels::OnUpdate() {
    // The controller binds its popup again whenever it finds the level's interface anew.
    Claim();
    engine::SceneObject* signal = _signal.Get();
    engine::SceneObject* panel = deathPanel.Get();
    if (signal && panel && signal->ActiveSelf()) {
        // Switched off as it is handled, so one death opens the panel once and the next one can
        // signal again.
        signal->SetActive(false);
        // A place tip fired as the player died would darken the panel and eat its first tap.
        for (TipMask* mask : engine::FindObjectsOfType<TipMask>())
            if (mask->IsShowing())
                mask->Hide();
        panel->SetActive(true);
    }
}

void LevelPanels::OnDestroy() {
    // Created at run time by OnStart, so this component also removes it.
    if (engine::SceneObject* signal = _signal.Get())
        engine::Destroy(signal);
}

// Puts the signal into the player's losePopup and returns early once it is there, which makes the
// call in every update cheap to repeat.
void LevelPanels::Claim() {
    if (!_player)
        _player = ThePlayer();
    MonkeyMove* player = _player.Get();
    engine::SceneObject* signal = _signal.Get();
    if (!player || !signal || player->losePopup.Get() == signal)
        return;
    if (engine::SceneObject* old = player->losePopup.Get()) {
        // An old popup that is already active means the player died before this claim; the death
        // is passed to the signal before the popup is hidden, or it would be lost.
        if (old->ActiveSelf())
            signal->SetActive(true);
        old->SetActive(false);
    }
    player->losePopup = signal;
}

} // namespace runner
