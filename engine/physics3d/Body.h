// engine::Body — a rigid body: its object moves under gravity, forces and contacts, or, kinematic, only
// where code puts it. The shapes come from the Colliders on its object and on child objects.
//
// The body definition (authored fields, defaults in brackets):
//   mass [1]                   kilograms; ignored while kinematic
//   drag [0], angularDrag [0.05]  speed lost per second, as a fraction of the speed (1 = about 63 %)
//   useGravity [true]          whether the world gravity pulls this body
//   isKinematic [false]        moved only by code (transform writes teleport, MovePosition sweeps)
//   interpolate [false]        the drawn placement follows the step results smoothly (see Physics.h)
//   collisionDetection [Discrete]  Continuous and ContinuousDynamic sweep fast bodies so they cannot
//                              pass through thin walls between two steps
//   freezePosition / freezeRotation [all false]  world axes along / about which the body never moves
//   sleepThreshold [0.05]      units per second (and radians per second) under which a body falls
//                              asleep after 2 seconds; any force, velocity or teleport wakes it, and so
//                              does a collider moved into it; 0 keeps it awake
//   startAsleep [false]
// The fields are live: a change takes effect at the next step.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/FieldTable.h"

namespace engine {

namespace physics3d {
class PhysicsWorld;
struct Node;
} // namespace physics3d

enum class ForceMode {
    Force = 0,          // mass × units per second², applied over the next step
    Acceleration = 1,   // units per second², whatever the mass, over the next step
    Impulse = 2,        // mass × units per second, at once
    VelocityChange = 3, // units per second, at once, whatever the mass
};
enum class CollisionDetection { Discrete = 0, Continuous = 1, ContinuousDynamic = 2 };

template <> struct EnumNames<ForceMode> {
    static const std::vector<std::pair<ForceMode, const char*>>& Get() {
        static const std::vector<std::pair<ForceMode, const char*>> names{
            {ForceMode::Force, "Force"},
            {ForceMode::Acceleration, "Acceleration"},
            {ForceMode::Impulse, "Impulse"},
            {ForceMode::VelocityChange, "VelocityChange"}};
        return names;
    }
};
template <> struct EnumNames<CollisionDetection> {
    static const std::vector<std::pair<CollisionDetection, const char*>>& Get() {
        static const std::vector<std::pair<CollisionDetection, const char*>> names{
            {CollisionDetection::Discrete, "Discrete"},
            {CollisionDetection::Continuous, "Continuous"},
            {CollisionDetection::ContinuousDynamic, "ContinuousDynamic"}};
        return names;
    }
};

struct AxisLocks {
    bool x = false, y = false, z = false;
    void Fields(FieldTable& t);
    friend bool operator==(const AxisLocks&, const AxisLocks&) = default;
};

class Body : public Component {
public:
    // ---- definition (authored; see the defaults above) ------------------------------------------------
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool interpolate = false;
    CollisionDetection collisionDetection = CollisionDetection::Discrete;
    AxisLocks freezePosition;
    AxisLocks freezeRotation;
    float sleepThreshold = 0.05f;
    bool startAsleep = false;

    void Fields(FieldTable& t) override;

    // ---- motion --------------------------------------------------------------------------------------
    Vec3 Velocity() const; // units per second
    void SetVelocity(const Vec3& v);
    Vec3 AngularVelocity() const; // radians per second about each world axis
    void SetAngularVelocity(const Vec3& w);
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    // The velocity of the body's material at a world point (spin included).
    Vec3 PointVelocity(const Vec3& worldPoint) const;

    // ---- placement -----------------------------------------------------------------------------------
    Vec3 Position() const; // the body's own placement after the last step (not the interpolated one)
    Quat Rotation() const;
    // Teleports to exactly this placement (body and transform); the velocity is kept.
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    // Kinematic bodies: reach this placement during the next step, pushing what is in the way and giving
    // what stands on it the motion through friction. Dynamic bodies: the same as SetPosition.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);

    // ---- sleeping ------------------------------------------------------------------------------------
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics3d::PhysicsWorld;
    physics3d::Node* _node = nullptr;
};

} // namespace engine
