/*
 * Combines the fade groups above an object into one opacity and two input flags. Each query walks
 * up the parents when called and caches nothing, so a changed group or parent shows at the next
 * query.
 */
#include "engine/ui/FadeGroup.h"

#include "engine/core/ComponentCast.h"
#include "engine/data/FieldTable.h"

#include <algorithm>

namespace engine {
namespace {

// Visits the groups that apply to `object`, nearest first, until one ignores its parents.
template <class Visit> void ForEachGroup(const SceneObject* object, Visit visit) {
    for (const SceneObject* o = object; o; o = o->Parent()) {
        bool stop = false;
        for (auto& c : o->Components()) {
            auto* group = ComponentCast<const FadeGroup>(c.get());
            if (!group || !group->IsEnabled() || group->IsDestroyPending())
                continue;
            visit(*group);
            // Only marks the stop: other groups on the same object still count, whatever their
            // component order.
            stop = stop || group->IgnoreParentGroups();
        }
        if (stop)
            return;
    }
}

} // namespace

void FadeGroup::SetAlpha(float alpha) {
    _alpha = std::clamp(alpha, 0.f, 1.f);
}

void FadeGroup::Fields(FieldTable& t) {
    t.Add("alpha", _alpha);
    t.Add("interactable", _interactable);
    t.Add("blocksRaycasts", _blocksRaycasts);
    t.Add("ignoreParentGroups", _ignoreParentGroups);
    // Reading writes the field directly, past the setter, so the value is clamped here: 1.5
    // becomes 1.
    if (t.GetMode() == FieldTable::Mode::Read)
        SetAlpha(_alpha);
}

float FadeGroup::EffectiveAlpha(const SceneObject* object) {
    float alpha = 1;
    // Two groups at 0.5 give 0.25; without a group the result stays 1.
    ForEachGroup(object, [&](const FadeGroup& g) { alpha *= g.Alpha(); });
    return alpha;
}

bool FadeGroup::EffectiveInteractable(const SceneObject* object) {
    bool on = true;
    ForEachGroup(object, [&](const FadeGroup& g) { on = on && g.Interactable(); });
    return on;
}

bool FadeGroup::EffectiveBlocksRaycasts(const SceneObject* object) {
    bool on = true;
    ForEachGroup(object, [&](const FadeGroup& g) { on = on && g.BlocksRaycasts(); });
    return on;
}

} // namespace engine
