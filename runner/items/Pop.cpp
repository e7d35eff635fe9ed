/*
 * Shows a spinning display picked by the item's kind and, on the first contact, raises the event
 * for that kind and destroys the owner. An item without data shows nothing and ignores contacts.
 */
#include "runner/items/Pop.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/data/Template.h"
#include "runner/player/DatDictionary.h"

namespace runner {

void Pop::Fields(engine::FieldTable& t) {
    t.Add("datDictionary", datDictionary);
    t.Add("objs", objs);
}

void Pop::OnCreate() {
    if (!datDictionary)
        return;
    // Kinds count from 1 and the list from 0, so time freeze takes entry 4 - 1 = 3. A kind without
    // an entry gets no display but can still be picked up.
    int index = static_cast<int>(datDictionary->GetKind()) - 1; // Health = 1 .. TimeFreeze = 4
    if (index < 0 || index >= static_cast<int>(objs.size()) || !objs[index])
        return;
    engine::SceneObject* display = engine::Instantiate(objs[index], Owner());
    if (display)
        display->GetTransform()->SetLocalPosition({0, 0, 0});
    _display = display;
}

// The display spins, so items read as things to pick up; the trigger itself stays still.
void Pop::OnUpdate() {
    if (engine::SceneObject* display = _display.Get())
        display->GetTransform()->Rotate({0, 90 * engine::Time::DeltaTime(), 0}, engine::Space::World);
}

void Pop::OnTriggerEnter(engine::Component*) {
    if (_taken || !datDictionary)
        return;
    // Set before the event and the destruction, so a second collider entering while the object
    // still exists cannot publish the effect again.
    _taken = true;
    const DatDictionary& d = *datDictionary;
    switch (d.GetKind()) {
    case DatDictionary::Kind::Health:
        OnHealthChange.Raise(PickupHealth);
        break;
    case DatDictionary::Kind::Stamina:
        OnStaminaChange.Raise(d.staminaRecoverRate, d.staminaRecoverRateDuration);
        break;
    case DatDictionary::Kind::Fly:
        OnFlyChange.Raise(d.flyDuration);
        break;
    case DatDictionary::Kind::TimeFreeze:
        OnTimeFreezeChange.Raise(d.timeFreezesReduceRate, d.timeFreezesDuration);
        break;
    case DatDictionary::Kind::None:
        break;
    }
    engine::Destroy(Owner());
}

} // namespace runner
