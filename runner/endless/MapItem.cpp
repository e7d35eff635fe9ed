/*
 * Gathers a segment's stars once and switches them back on when MapSwaper has moved the segment
 * ahead.
 */
#include "runner/endless/MapItem.h"

#include "engine/core/SceneObject.h"
#include "engine/data/FieldTable.h"
#include "runner/endless/Star.h"

namespace runner {

void MapItem::Fields(engine::FieldTable& t) {
    t.Add("mapsize", mapsize);
}

void MapItem::OnCreate() {
    stars.clear();
    for (Star* star : Owner()->GetComponentsInChildren<Star>(true))
        stars.emplace_back(star);
}

void MapItem::ShowStars() {
    // A star whose reference no longer resolves is skipped.
    for (const engine::Ref<Star>& star : stars)
        if (Star* s = star.Get())
            s->Owner()->SetActive(true);
}

} // namespace runner
