/*
 * Exposes an obstacle's damage as a field; MapSwaper reads it on contact.
 */
#include "runner/endless/SceneEvent.h"

#include "engine/data/FieldTable.h"

namespace runner {

void SceneEvent::Fields(engine::FieldTable& t) {
    t.Add("damage", damage);
}

} // namespace runner
