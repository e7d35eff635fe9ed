/*
 * Turns collisions and trigger entries by the player into damage, a stopped game or a change of
 * size. The collision hazards look up a MonkeyMove and hand their damage to its DeductHealth; the
 * trigger hazards start from the owner of the collider that entered. AttackPlayer alone keeps
 * state, a flag that lasts as long as one contact.
 */
#include "runner/player/Hazards.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"
#include "engine/physics3d/Contact.h"
#include "engine/render/Camera.h"
#include "runner/player/MonkeyMove.h"

namespace runner {

namespace {

MonkeyMove* PlayerOf(engine::SceneObject* other) {
    // The tag has to be on the touched object itself, while the MonkeyMove may sit there or on a
    // parent.
    if (!other || !other->CompareTag("Player"))
        return nullptr;
    return other->GetComponentInParent<MonkeyMove>();
}

engine::SceneObject* TriggerOwner(engine::Component* collider) {
    return collider ? collider->Owner() : nullptr;
}

} // namespace

void AttackPlayer::OnContactStay(const engine::Contact& contact) {
    if (_hit || !contact.CompareTag("Player"))
        return;
    if (MonkeyMove* player = PlayerOf(contact.Other())) {
        // Set once a player was found, so a tagged object without a MonkeyMove leaves the hazard
        // armed.
        _hit = true;
        player->DeductHealth(Damage);
    }
}

void AttackPlayer::OnContactEnd(const engine::Contact& contact) {
    if (contact.CompareTag("Player"))
        _hit = false;
}

void RunnerDeath::OnContactBegin(const engine::Contact& contact) {
    if (MonkeyMove* player = PlayerOf(contact.Other()))
        player->DeductHealth(Damage);
}

void DeathWater::Fields(engine::FieldTable& t) {
    t.Add("endUi", endUi);
}

void DeathWater::OnTriggerEnter(engine::Component* otherCollider) {
    engine::SceneObject* other = TriggerOwner(otherCollider);
    if (!other || !other->CompareTag("Player"))
        return;
    engine::Time::SetTimeScale(0);
    if (engine::SceneObject* panel = endUi.Get())
        panel->SetActive(true);
}

void ZoomPlayer::Fields(engine::FieldTable& t) {
    t.Add("zoomNum", zoomNum);
}

void ZoomPlayer::OnTriggerEnter(engine::Component* otherCollider) {
    engine::SceneObject* other = TriggerOwner(otherCollider);
    MonkeyMove* player = PlayerOf(other);
    if (!other || !other->CompareTag("Player"))
        return;
    // The tagged object may be a parent of the MonkeyMove, so the children are searched when the
    // upward search found nothing.
    player = player ? player : other->GetComponentInChildren<MonkeyMove>();
    other->GetTransform()->SetLocalScale({zoomNum, zoomNum, zoomNum});
    // Above 1 just the scale changes; speed, jump and view keep their values.
    if (!player || zoomNum > 1)
        return;
    engine::Camera* main = engine::Camera::Main();
    if (zoomNum == 1) {
        player->speed = player->startSpeed;
        player->jumpTargetHeight = player->startJumpHeight;
        player->offset1 = 1.5f;
        if (main)
            main->fieldOfView = 60;
    } else {
        // Taken from the start values, so a second entry does not halve again: a startSpeed of 4
        // gives 2 each time.
        player->speed = 0.5f * player->startSpeed;
        player->jumpTargetHeight = 0.5f * player->startJumpHeight;
        player->offset1 = 0.8f;
        if (main)
            main->fieldOfView = 25;
    }
}

} // namespace runner
