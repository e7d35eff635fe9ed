// The 3D physics component types, by the names scene files use.
#include "engine/core/ComponentRegistry.h"
#include "engine/physics3d/Body.h"
#include "engine/physics3d/Collider.h"
#include "engine/physics3d/PhysicsWorld.h"

namespace engine::physics3d {

void RegisterTypes(ComponentRegistry& registry) {
    registry.Add<Body>("Body");
    registry.Add<BoxCollider>("BoxCollider");
    registry.Add<SphereCollider>("SphereCollider");
    registry.Add<CapsuleCollider>("CapsuleCollider");
    registry.Add<CylinderCollider>("CylinderCollider");
    registry.Add<MeshCollider>("MeshCollider");
}

} // namespace engine::physics3d
