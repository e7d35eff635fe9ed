/*
 * Works out where a wing sits on a body and creates it there. AttachWing looks for the mount in
 * the body's tree, hangs the new wing on it or else on the body itself, then applies the local
 * placement that WingPlacementFor gives for that parent. A wing put on earlier is not removed
 * here.
 */
#include "runner/player/WingMount.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Template.h"

namespace runner {

WingPlacement WingPlacementFor(int wingIndex, bool onMount) {
    if (wingIndex == 2)
        return {onMount ? engine::Vec3(0, 0, -0.1f) : engine::Vec3(0, 1, -0.2f), {0, 0, -180}};
    return {onMount ? engine::Vec3(0, -0.45f, -0.1f) : engine::Vec3(0, 0.5f, -0.1f), {-90, 0, 0}};
}

engine::SceneObject* FindWingMount(engine::SceneObject* body) {
    if (!body)
        return nullptr;
    if (body->Name() == WingMountName)
        return body;
    // Depth first: a child's whole subtree is searched before its next sibling, so with duplicate
    // names the first branch wins.
    for (engine::SceneObject* child : body->Children())
        if (engine::SceneObject* found = FindWingMount(child))
            return found;
    return nullptr;
}

engine::SceneObject* AttachWing(engine::SceneObject* body, const std::shared_ptr<engine::Template>& wing,
                                int wingIndex) {
    if (!body || !wing)
        return nullptr;
    engine::SceneObject* mount = FindWingMount(body);
    engine::SceneObject* worn = engine::Instantiate(wing, mount ? mount : body);
    if (!worn)
        return nullptr;
    WingPlacement place = WingPlacementFor(wingIndex, mount != nullptr);
    engine::Transform* t = worn->GetTransform();
    t->SetLocalPosition(place.position);
    t->SetLocalEulerAngles(place.rotation);
    return worn;
}

} // namespace runner
