/*
 * Offers scene queries and gravity as static calls that forward to the current physics world.
 * Single-hit and all-hit casts share one world call and differ in its last flag. Without a world,
 * queries report no hits and gravity reads as a fixed default.
 */
#include "engine/physics3d/Physics.h"

#include "engine/physics3d/PhysicsWorld.h"

namespace engine {

using physics3d::PhysicsWorld;

namespace {
// Takes the front entry without sorting, so the order of the world's list decides which hit is
// returned.
std::optional<RaycastHit> First(std::vector<RaycastHit> hits) {
    if (hits.empty())
        return std::nullopt;
    return hits.front();
}
} // namespace

Vec3 Physics::Gravity() {
    auto* w = PhysicsWorld::Current();
    // With no world, SetGravity stores nothing, so this default is returned even after a call to
    // it.
    return w ? w->Gravity() : Vec3(0, -9.81f, 0);
}

void Physics::SetGravity(const Vec3& g) {
    if (auto* w = PhysicsWorld::Current())
        w->SetGravity(g);
}

std::optional<RaycastHit> Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                           int layerMask, QueryTriggers triggers) {
    auto* w = PhysicsWorld::Current();
    // The false asks for a single hit, where RaycastAll passes true; First then turns an empty
    // list into nullopt.
    return w ? First(w->Ray(origin, direction, maxDistance, layerMask, triggers, false)) : std::nullopt;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            int layerMask, QueryTriggers triggers) {
    auto* w = PhysicsWorld::Current();
    return w ? w->Ray(origin, direction, maxDistance, layerMask, triggers, true) : std::vector<RaycastHit>{};
}

std::optional<RaycastHit> Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                              float maxDistance, int layerMask, QueryTriggers triggers) {
    auto* w = PhysicsWorld::Current();
    return w ? First(w->SphereSweep(origin, radius, direction, maxDistance, layerMask, triggers, false))
             : std::nullopt;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                               float maxDistance, int layerMask, QueryTriggers triggers) {
    auto* w = PhysicsWorld::Current();
    return w ? w->SphereSweep(origin, radius, direction, maxDistance, layerMask, triggers, true)
             : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, int layerMask,
                                              QueryTriggers triggers) {
    auto* w = PhysicsWorld::Current();
    // The leading false selects a sphere. Its radius fills all three size components, and the
    // rotation is the identity, since turning a sphere changes nothing.
    return w ? w->Overlap(false, center, Vec3(radius), Quat(1, 0, 0, 0), layerMask, triggers)
             : std::vector<Collider*>{};
}

std::vector<Collider*> Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                                           int layerMask, QueryTriggers triggers) {
    auto* w = PhysicsWorld::Current();
    // Sizes are measured from the centre: half extents (1, 1, 1) cover a box 2 units wide.
    return w ? w->Overlap(true, center, halfExtents, rotation, layerMask, triggers)
             : std::vector<Collider*>{};
}

} // namespace engine
