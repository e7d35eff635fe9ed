// engine contacts: what a collision or trigger call tells the components of the two objects.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace engine {

class SceneObject;
class Collider;
class Body;

struct ContactPoint {
    Vec3 point{0, 0, 0};  // world space, on the surface between the two colliders
    Vec3 normal{0, 1, 0}; // unit, pointing from the other collider towards the receiver
    float separation = 0; // negative while the shapes overlap
};

// One collision as seen by one side. `other` and `otherCollider` read as empty once the other side is gone;
// `otherTag` keeps the tag it had when the contact was recorded.
struct Contact {
    Ref<SceneObject> other;      // the object of the other collider
    std::string otherTag;        // its tag
    Ref<Collider> otherCollider; // the collider touched
    Ref<Body> otherBody;         // the body that carries it; empty for a collider without a body
    Ref<Collider> thisCollider;  // the receiver's collider that touched (it may sit on a child object)
    std::vector<ContactPoint> points;
    // The receiver's velocity minus the other's at the start of the step that recorded the contact (for a
    // beginning contact: the approach speed before the bodies were pushed apart).
    Vec3 relativeVelocity{0, 0, 0};

    SceneObject* Other() const { return other.Get(); }
    bool CompareTag(const std::string& tag) const { return otherTag == tag; }
};

} // namespace engine
