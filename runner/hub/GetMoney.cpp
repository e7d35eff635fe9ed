/*
 * Spins a coin and turns its first contact with the player into money. The trigger handler looks
 * for the player's tag from the touching collider upwards, then marks the coin as taken, pays out
 * and destroys it.
 */
#include "runner/hub/GetMoney.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Prefs.h"
#include "runner/hub/JinBiManager.h"

namespace runner {

void GetMoney::Fields(engine::FieldTable& t) {
    t.Add("getNum", getNum);
    t.Add("isHomeMoney", isHomeMoney);
    t.Add("spinSpeed", spinSpeed);
}

void GetMoney::OnUpdate() {
    // Scaling by frame time keeps the speed independent of the frame rate: 120 degrees per second
    // over 0.02 s turns 2.4 degrees.
    GetTransform()->Rotate({0, spinSpeed * engine::Time::DeltaTime(), 0}, engine::Space::World);
}

void GetMoney::OnTriggerEnter(engine::Component* other) {
    if (_taken || !other)
        return;
    // The player's collider may sit on the player object or on one of its children.
    bool isPlayer = false;
    for (engine::SceneObject* o = other->Owner(); o; o = o->Parent())
        isPlayer = isPlayer || o->CompareTag("Player");
    if (!isPlayer)
        return;
    // Set before the payout, so a further trigger entry, say from a second collider of the player,
    // cannot pay again.
    _taken = true;
    if (isHomeMoney)
        engine::Prefs::SetInt("CurrMoneyPreNum", engine::Prefs::GetInt("CurrMoneyPreNum", 0) - 1);
    JinBiManager::AddMoney(getNum);
    engine::Destroy(Owner());
}

} // namespace runner
