// engine::physics3d::PhysicsWorld — the module behind Body, Collider and Physics: one world per app.
//
// The app calls Init before the first scene and Shutdown after the last object is gone; Init hooks the
// step into the frame's fixed steps and the contact delivery after them (the order is written down in
// Physics.h). Components find the running world through Current(); without one they do nothing.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics3d/Body.h"
#include "engine/physics3d/Collider.h"
#include "engine/physics3d/Physics.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class ComponentRegistry;
}

namespace engine::physics3d {

// Registers Body and the collider types with the scene loader.
void RegisterTypes(ComponentRegistry& registry);

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Init();     // becomes Current() and joins the frame
    void Shutdown(); // leaves the frame; every body and collider must be gone already
    static PhysicsWorld* Current();

    // ---- the step (the frame calls these; tests and benchmarks may too) -----------------------------------
    void Step(float seconds); // push placements, step, write back, record contacts
    void DeliverContacts();   // the calls recorded since the last delivery, in order
    void Interpolate(float fraction);

    Vec3 Gravity() const;
    void SetGravity(const Vec3& g);

    // ---- queries (see Physics) ---------------------------------------------------------------------------
    std::vector<RaycastHit> Ray(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                                QueryTriggers triggers, bool all);
    std::vector<RaycastHit> SphereSweep(const Vec3& origin, float radius, const Vec3& direction,
                                        float maxDistance, int layerMask, QueryTriggers triggers, bool all);
    std::vector<Collider*> Overlap(bool box, const Vec3& center, const Vec3& size, const Quat& rotation,
                                   int layerMask, QueryTriggers triggers);

    // ---- used by the components ------------------------------------------------------------------------
    void AddBody(Body& body);
    void RemoveBody(Body& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderShapeChanged(Collider& collider);
    Bounds ColliderBounds(const Collider& collider);
    Body* BodyOf(const Collider& collider) const;
    // Body state; each call applies at once (velocities, forces) or at the next step (definition).
    Vec3 Velocity(const Body& b) const;
    void SetVelocity(Body& b, const Vec3& v);
    Vec3 AngularVelocity(const Body& b) const;
    void SetAngularVelocity(Body& b, const Vec3& w);
    void AddForce(Body& b, const Vec3& force, ForceMode mode, const Vec3* worldPoint);
    void AddTorque(Body& b, const Vec3& torque, ForceMode mode);
    Vec3 PointVelocity(const Body& b, const Vec3& worldPoint) const;
    std::optional<std::pair<Vec3, Quat>> Placement(const Body& b) const;
    void Teleport(Body& b, const Vec3* position, const Quat* rotation);
    void Move(Body& b, const Vec3* position, const Quat* rotation);
    bool IsSleeping(const Body& b) const;
    void SetSleeping(Body& b, bool sleeping);

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

} // namespace engine::physics3d
