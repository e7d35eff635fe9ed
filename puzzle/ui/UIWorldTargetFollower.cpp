/*
 * Projects points of a world object to the screen through the world camera, then into the parent
 * rectangle's local space, and places and sizes its own rectangle from them. Enabling and every
 * late update run Follow, which asks Target for the object and leaves the rectangle alone when any
 * link of that chain is missing. The found object is cached between frames.
 */
#include "puzzle/ui/UIWorldTargetFollower.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/FieldTable.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <optional>

namespace Tessary {

using engine::Vec2;
using engine::Vec3;

void UIWorldTargetFollower::Fields(engine::FieldTable& t) {
    t.Add("targetPath", targetPath);
    t.Add("localOffset", localOffset);
    t.Add("targetSize", targetSize);
    t.Add("worldCamera", worldCamera);
}

void UIWorldTargetFollower::OnEnable() {
    Follow();
}

// After the frame's updates, so the board's fit and zoom of this frame are already in place.
void UIWorldTargetFollower::OnLateUpdate() {
    Follow();
}

engine::SceneObject* UIWorldTargetFollower::Target() {
    engine::SceneObject* target = _target.Get();
    // The cached object is reused only while it is active and not being destroyed; otherwise the
    // path is looked up again, on each call until an object is found.
    if (target && !target->IsDestroyPending() && target->ActiveInHierarchy())
        return target;
    _target = nullptr;
    if (targetPath.empty())
        return nullptr;
    target = engine::World::Get().Find(targetPath);
    if (target && target->IsDestroyPending())
        target = nullptr; // a cleared board's tile, gone at the end of this frame
    _target = target;
    return target;
}

bool UIWorldTargetFollower::Follow() {
    auto* rect = dynamic_cast<engine::RectTransform*>(GetTransform());
    auto* parent = rect ? dynamic_cast<engine::RectTransform*>(rect->Parent()) : nullptr;
    engine::SceneObject* target = Target();
    // Stored once found; while there is no main camera, each call tries again.
    if (!worldCamera)
        worldCamera = engine::Camera::Main();
    engine::Camera* camera = worldCamera.Get();
    if (!parent || !target || !camera)
        return false;

    engine::Transform* t = target->GetTransform();
    // Local offset to world, to screen pixels, to the parent's local units. Empty when the screen
    // point cannot be mapped into the parent.
    auto toParent = [&](const Vec3& local) -> std::optional<Vec2> {
        Vec3 screen = camera->WorldToScreenPoint(t->TransformPoint(local));
        return parent->ScreenPointToLocalPoint(Vec2(screen.x, screen.y));
    };
    std::optional<Vec2> center = toParent(localOffset);
    if (!center)
        return false;
    // Only x and y follow the object; the rectangle keeps its own depth.
    rect->SetLocalPosition(Vec3(*center, rect->LocalPosition().z));

    if (targetSize.x > 0.f && targetSize.y > 0.f) {
        Vec3 half(targetSize.x * 0.5f, targetSize.y * 0.5f, 0.f);
        // Two opposite box corners. With offset 0 and size (1, 2) they are (-0.5, -1) and (0.5,
        // 1); if they land at (300, 400) and (380, 560), the rectangle becomes 80 by 160.
        std::optional<Vec2> low = toParent(localOffset - half);
        std::optional<Vec2> high = toParent(localOffset + half);
        if (low && high)
            rect->SetSizeDelta(Vec2(std::fabs(high->x - low->x), std::fabs(high->y - low->y)));
    }
    return true;
}
} // namespace Tessary
