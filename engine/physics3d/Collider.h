// engine 3D colliders: the shapes a Body is made of, or static level geometry when no Body carries them.
//
// A collider belongs to the nearest Body on its own object or above it; several colliders (on the body's
// object and on child objects) make one compound body. A collider with no Body above it is static: it
// stays where its object is, and moves only when its transform is written (a teleport). Shapes follow the
// object's world scale. A trigger reports OnTriggerEnter/Stay/Exit instead of pushing anything.
// Layers are the owner's layer; query masks have bit N set for layer N.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics3d/PhysicsMaterial.h"
#include "engine/render/Bounds.h"

#include <memory>

namespace engine {

class Body;
namespace physics3d {
class PhysicsWorld;
struct Node;
} // namespace physics3d

// The axis a capsule or a cylinder stands along, in the collider's own space.
enum class ShapeAxis { X = 0, Y = 1, Z = 2 };
template <> struct EnumNames<ShapeAxis> {
    static const std::vector<std::pair<ShapeAxis, const char*>>& Get() {
        static const std::vector<std::pair<ShapeAxis, const char*>> names{
            {ShapeAxis::X, "X"}, {ShapeAxis::Y, "Y"}, {ShapeAxis::Z, "Z"}};
        return names;
    }
};

class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule, Cylinder, Mesh };

    // ---- authored ------------------------------------------------------------------------------------
    bool isTrigger = false;
    Vec3 center{0, 0, 0}; // offset of the shape in the object's own space (scaled with it)
    // nullptr: the default material (friction 0.6, no bounce). Shared: editing it changes every collider
    // that holds it, at the next step.
    std::shared_ptr<PhysicsMaterial> material;

    void Fields(FieldTable& t) override;

    // ---- reading -------------------------------------------------------------------------------------
    virtual Shape GetShape() const = 0;
    Body* AttachedBody() const; // the body this collider is part of; nullptr when static
    Bounds WorldBounds() const; // the shape's box in world space (zero size before it is built)
    // Marks the shape for a rebuild at the next step (after code changed size, radius or height).
    void ShapeChanged();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics3d::PhysicsWorld;
    physics3d::Node* _node = nullptr; // the collision object this shape is part of
    int _child = -1;                  // its place in that object's compound
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
    Shape GetShape() const override { return Shape::Box; }
    void Fields(FieldTable& t) override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    Shape GetShape() const override { return Shape::Sphere; }
    void Fields(FieldTable& t) override;
};

// A round shape of `radius` standing `height` tall along `direction`.
class AxialCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;
    ShapeAxis direction = ShapeAxis::Y;
    void Fields(FieldTable& t) override;
};

// The height includes the end caps; a capsule is never shorter than its diameter.
class CapsuleCollider : public AxialCollider {
public:
    Shape GetShape() const override { return Shape::Capsule; }
};

class CylinderCollider : public AxialCollider {
public:
    Shape GetShape() const override { return Shape::Cylinder; }
};

// The triangles of the MeshView on the same object, taken when the shape is built. Exact triangles for a
// static or kinematic collider; on a moving (dynamic) body the mesh's convex hull stands in, because
// loose triangle soups cannot be pushed around.
class MeshCollider : public Collider {
public:
    Shape GetShape() const override { return Shape::Mesh; }
};

} // namespace engine
