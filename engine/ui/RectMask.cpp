/*
 * Clips an object by walking from it to the root and intersecting the screen rectangles of the
 * enabled masks on the way; OnEnable and OnDisable must stay paired, since their shared count lets
 * ClipOf skip the walk at zero.
 */
#include "engine/ui/RectMask.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {
namespace {

int& EnabledMasks() {
    static int count = 0;
    return count;
}

RectF Intersect(const RectF& a, const RectF& b) {
    const Vec2 min = glm::max(a.Min(), b.Min());
    // Masks that do not overlap give an empty rectangle, not a negative size: spans 0..10 and
    // 20..30 give min 20 and max 20.
    const Vec2 max = glm::max(min, glm::min(a.Max(), b.Max()));
    return RectF::FromMinMax(min, max);
}

} // namespace

void RectMask::OnEnable() {
    ++EnabledMasks();
}

void RectMask::OnDisable() {
    EnabledMasks() = std::max(0, EnabledMasks() - 1);
}

std::optional<RectF> RectMask::ClipOf(const SceneObject* object) {
    if (EnabledMasks() == 0)
        return std::nullopt;
    std::optional<RectF> clip;
    for (const SceneObject* o = object; o; o = o->Parent()) {
        auto* mask = o->GetComponent<RectMask>();
        if (!mask || !mask->IsActiveAndEnabled())
            continue;
        auto* rect = dynamic_cast<RectTransform*>(o->GetTransform());
        if (!rect)
            continue;
        const RectF screen = rect->ScreenRect();
        clip = clip ? Intersect(*clip, screen) : screen;
    }
    return clip;
}

bool RectMask::Passes(const SceneObject* object, const Vec2& screen) {
    const std::optional<RectF> clip = ClipOf(object);
    return !clip || clip->Contains(screen);
}

} // namespace engine
