/*
 * Spins a pickup and, when a MapSwaper's object touches it, pays a coin, counts the star and hides
 * it.
 */
#include "runner/endless/Star.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldTable.h"
#include "runner/endless/MapSwaper.h"
#include "runner/hub/JinBiManager.h"

namespace runner {

void Star::Fields(engine::FieldTable& t) {
    t.Add("spinSpeed", spinSpeed);
}

void Star::OnUpdate() {
    // Scaled by the frame's time: 150 degrees per second over 0.02 seconds turns it by 3 degrees.
    GetTransform()->Rotate({0, spinSpeed * engine::Time::DeltaTime(), 0}, engine::Space::World);
}

void Star::OnTriggerEnter(engine::Component* otherCollider) {
    if (!otherCollider || !otherCollider->Owner())
        return;
    MapSwaper* runner = otherCollider->Owner()->GetComponentInParent<MapSwaper>();
    if (!runner)
        return;
    JinBiManager::AddMoney(1);
    // Kept apart from the coins: this count feeds the run's game-over summary.
    runner->CountStar();
    // Hidden, not destroyed: the segment brings it back on its next lap.
    Owner()->SetActive(false);
}

} // namespace runner
