// The 3D physics component types, by the names scene files use.
#include "engine/core/ComponentRegistry.h"
#include "engine/physics3d/Body.h"
#include "engine/physics3d/Collider.h"
#include "engine/physics3d/PhysicsWorld.h"

namespace engine::physics3d {

void RegisterTypes(ComponentRegistry& registry) {
    registry.Register<Body>("Body");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<CylinderCollider>("CylinderCollider");
    registry.Register<MeshCollider>("MeshCollider");
}

namespace {
// Registered at start-up like the other engine components until registration runs per subsystem.
[[maybe_unused]] const bool registered = [] {
    ComponentRegistry registry;
    RegisterTypes(registry);
    return true;
}();
} // namespace

} // namespace engine::physics3d
