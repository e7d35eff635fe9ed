/*
 * Ties collider components to the current physics world: enabling adds the shape, disabling
 * removes it, and questions about its body or bounds are answered by the world. Without a world,
 * notifications are dropped and bounds come back default-built.
 */
#include "engine/physics3d/Collider.h"

#include "engine/physics3d/PhysicsWorld.h"

namespace engine {

using physics3d::PhysicsWorld;

void Collider::Fields(FieldTable& t) {
    t.Add("isTrigger", isTrigger);
    t.Add("center", center);
    t.Add("material", material);
}

void BoxCollider::Fields(FieldTable& t) {
    Collider::Fields(t);
    t.Add("size", size);
}

void SphereCollider::Fields(FieldTable& t) {
    Collider::Fields(t);
    t.Add("radius", radius);
}

void AxialCollider::Fields(FieldTable& t) {
    Collider::Fields(t);
    t.Add("radius", radius);
    t.Add("height", height);
    t.Add("direction", direction);
}

void Collider::OnEnable() {
    if (auto* w = PhysicsWorld::Current())
        w->AddCollider(*this);
}

void Collider::OnDisable() {
    if (auto* w = PhysicsWorld::Current())
        w->RemoveCollider(*this);
}

// A null result has two readings: the collider is static, or there is no current world to ask.
Body* Collider::AttachedBody() const {
    auto* w = PhysicsWorld::Current();
    return w ? w->BodyOf(*this) : nullptr;
}

Bounds Collider::WorldBounds() const {
    auto* w = PhysicsWorld::Current();
    return w ? w->ColliderBounds(*this) : Bounds{};
}

void Collider::ShapeChanged() {
    if (auto* w = PhysicsWorld::Current())
        w->ColliderShapeChanged(*this);
}

} // namespace engine
