/*
 * Reacts to the player, or to a tagged object, reaching places in a level. SavePoint moves the
 * respawn position at once. Target and New_EndPos only note a touch in _reached, from contacts and
 * triggers alike, and act on it in OnUpdate. CHECKPOINT switches its objects in the trigger and
 * starts a task that hides one of them again.
 */
#include "runner/flow/LevelMarkers.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"
#include "engine/physics3d/Contact.h"
#include "engine/tasks/Task.h"
#include "runner/flow/FlowScenes.h"
#include "runner/player/MonkeyMove.h"

#include <utility>

namespace runner {

namespace {
void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (engine::SceneObject* o = object.Get())
        o->SetActive(shown);
}
} // namespace

// ---- SavePoint -------------------------------------------------------------------------------------------

void SavePoint::Fields(engine::FieldTable& t) {
    t.Add("reachedMark", reachedMark);
}

void SavePoint::OnTriggerEnter(engine::Component* other) {
    if (!other || !IsPlayerObject(other->Owner()))
        return;
    // The tag alone is not enough: without a MonkeyMove on the object or above it, nothing is
    // saved and the mark stays as it was.
    MonkeyMove* player = PlayerControllerOf(other->Owner());
    if (!player)
        return;
    // Takes the marker's own position and overwrites the earlier one, so the last point touched
    // counts, even one further back.
    player->rePos = GetTransform()->Position();
    Show(reachedMark, true);
}

// ---- Target ----------------------------------------------------------------------------------------------

void Target::Fields(engine::FieldTable& t) {
    t.Add("Win", Win);
}

void Target::OnContactBegin(const engine::Contact& contact) {
    // Combined with the old value, so a later touch by something else cannot clear the player's
    // before OnUpdate reads it.
    _reached = _reached || IsPlayerObject(contact.Other());
}

void Target::OnTriggerEnter(engine::Component* other) {
    _reached = _reached || (other && IsPlayerObject(other->Owner()));
}

void Target::OnUpdate() {
    // Reads and clears in one step, so several touches before an update show Win once.
    if (std::exchange(_reached, false))
        Show(Win, true);
}

// ---- New_EndPos ------------------------------------------------------------------------------------------

void New_EndPos::Fields(engine::FieldTable& t) {
    t.Add("objs", objs);
}

void New_EndPos::OnContactBegin(const engine::Contact& contact) {
    _reached = _reached || IsPlayerObject(contact.Other());
}

void New_EndPos::OnTriggerEnter(engine::Component* other) {
    _reached = _reached || (other && IsPlayerObject(other->Owner()));
}

void New_EndPos::OnUpdate() {
    if (!std::exchange(_reached, false))
        return;
    for (const auto& o : objs)
        Show(o, true);
}

// ---- CHECKPOINT ------------------------------------------------------------------------------------------

void CHECKPOINT::Fields(engine::FieldTable& t) {
    t.Add("check1", check1);
    t.Add("CHECK2", CHECK2);
    t.Add("moveback", moveback);
}

void CHECKPOINT::OnTriggerEnter(engine::Component* other) {
    // Looks for the tag on the collider's own object only; parents are not searched.
    if (!other || !other->Owner()->CompareTag("checkp"))
        return;
    Show(check1, false);
    Show(CHECK2, false);
    Show(moveback, true);
    // A second pass restarts the wait; the older task would otherwise hide moveback too early.
    StopTask(_hide);
    _hide = StartTask(HideMoveback());
}

engine::Task CHECKPOINT::HideMoveback() {
    co_await engine::Delay(MovebackSeconds);
    Show(moveback, false);
}

} // namespace runner
