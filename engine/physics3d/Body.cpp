/*
 * Acts as the component-side handle of a rigid body whose motion is kept by the current physics
 * world. Enabling registers the body there and disabling removes it; the calls in between look up
 * the world anew and forward to it. With no current world, writes do nothing and reads give a
 * neutral value: zero velocity, not sleeping, or the transform's placement.
 */
#include "engine/physics3d/Body.h"

#include "engine/physics3d/PhysicsWorld.h"

namespace engine {

using physics3d::PhysicsWorld;

void AxisLocks::Fields(FieldTable& t) {
    t.Add("x", x);
    t.Add("y", y);
    t.Add("z", z);
}

void Body::Fields(FieldTable& t) {
    t.Add("mass", mass);
    t.Add("drag", drag);
    t.Add("angularDrag", angularDrag);
    t.Add("useGravity", useGravity);
    t.Add("isKinematic", isKinematic);
    t.Add("interpolate", interpolate);
    t.Add("collisionDetection", collisionDetection);
    t.Add("freezePosition", freezePosition);
    t.Add("freezeRotation", freezeRotation);
    t.Add("sleepThreshold", sleepThreshold);
    t.Add("startAsleep", startAsleep);
}

void Body::OnEnable() {
    if (auto* w = PhysicsWorld::Current())
        w->AddBody(*this);
}

void Body::OnDisable() {
    if (auto* w = PhysicsWorld::Current())
        w->RemoveBody(*this);
}

namespace {
// The result type comes from the fallback, so what f returns must convert to it. The fallback is
// built even when a world exists, so keep it cheap.
template <class F, class R> R WithWorld(F&& f, R fallback) {
    auto* w = PhysicsWorld::Current();
    return w ? f(*w) : fallback;
}
} // namespace

Vec3 Body::Velocity() const {
    return WithWorld([this](PhysicsWorld& w) { return w.Velocity(*this); }, Vec3(0));
}
void Body::SetVelocity(const Vec3& v) {
    if (auto* w = PhysicsWorld::Current())
        w->SetVelocity(*this, v);
}
Vec3 Body::AngularVelocity() const {
    return WithWorld([this](PhysicsWorld& w) { return w.AngularVelocity(*this); }, Vec3(0));
}
void Body::SetAngularVelocity(const Vec3& v) {
    if (auto* w = PhysicsWorld::Current())
        w->SetAngularVelocity(*this, v);
}
void Body::AddForce(const Vec3& force, ForceMode mode) {
    // The null point means no point of application was given; AddForceAtPosition shares this world
    // call and passes one.
    if (auto* w = PhysicsWorld::Current())
        w->AddForce(*this, force, mode, nullptr);
}
void Body::AddTorque(const Vec3& torque, ForceMode mode) {
    if (auto* w = PhysicsWorld::Current())
        w->AddTorque(*this, torque, mode);
}
void Body::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    // Passes the address of the caller's argument, which may be a temporary, so it is valid only
    // during this call.
    if (auto* w = PhysicsWorld::Current())
        w->AddForce(*this, force, mode, &worldPoint);
}
Vec3 Body::PointVelocity(const Vec3& worldPoint) const {
    return WithWorld([&](PhysicsWorld& w) { return w.PointVelocity(*this, worldPoint); }, Vec3(0));
}

Vec3 Body::Position() const {
    auto* w = PhysicsWorld::Current();
    // Two cases end at the transform: there is no world, or the world has no placement for this
    // body.
    auto placement = w ? w->Placement(*this) : std::nullopt;
    return placement ? placement->first : GetTransform()->Position();
}
Quat Body::Rotation() const {
    auto* w = PhysicsWorld::Current();
    auto placement = w ? w->Placement(*this) : std::nullopt;
    return placement ? placement->second : GetTransform()->Rotation();
}
void Body::SetPosition(const Vec3& p) {
    // The null pointer marks the part not being set, here the rotation; SetRotation passes null
    // for the position instead.
    if (auto* w = PhysicsWorld::Current())
        w->Teleport(*this, &p, nullptr);
}
void Body::SetRotation(const Quat& q) {
    if (auto* w = PhysicsWorld::Current())
        w->Teleport(*this, nullptr, &q);
}
void Body::MovePosition(const Vec3& p) {
    // Uses the same null convention as SetPosition, but goes through Move, which lets a kinematic
    // body travel during the step instead of jumping.
    if (auto* w = PhysicsWorld::Current())
        w->Move(*this, &p, nullptr);
}
void Body::MoveRotation(const Quat& q) {
    if (auto* w = PhysicsWorld::Current())
        w->Move(*this, nullptr, &q);
}

bool Body::IsSleeping() const {
    return WithWorld([this](PhysicsWorld& w) { return w.IsSleeping(*this); }, false);
}
void Body::Sleep() {
    if (auto* w = PhysicsWorld::Current())
        w->SetSleeping(*this, true);
}
void Body::WakeUp() {
    if (auto* w = PhysicsWorld::Current())
        w->SetSleeping(*this, false);
}

} // namespace engine
