// engine 2D colliders: boxes and circles on layers, for point queries and pointer presses.
//
// No physics world is involved: a collider is its object's placement plus a shape. The layer is the
// owner's layer; a layer mask has bit N set for layer N (-1 = every layer).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <functional>
#include <optional>
#include <vector>

namespace engine {

struct PointerEvent {
    Vec2 screenPosition{0, 0};
    Vec3 worldPosition{0, 0, 0};
    int button = 0;
};

class Collider2D : public Component {
public:
    Vec2 offset{0, 0};
    bool isTrigger = false;

    void Fields(FieldTable& t) override;
    bool ContainsPoint(const Vec2& worldPoint) const;
    // Distance along a world ray (in the z = object plane) to the shape, if hit within maxDistance.
    std::optional<float> RaycastDistance(const Vec2& origin, const Vec2& direction, float maxDistance) const;

protected:
    // In the collider's local space (after offset): inside the shape?
    virtual bool ContainsLocal(const Vec2& local) const = 0;
    // The ray parameter of the first hit in local space (after offset), if any.
    virtual std::optional<float> LocalRay(const Vec2& origin, const Vec2& direction) const = 0;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};
    void Fields(FieldTable& t) override;

protected:
    bool ContainsLocal(const Vec2& local) const override;
    std::optional<float> LocalRay(const Vec2& origin, const Vec2& direction) const override;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    void Fields(FieldTable& t) override;

protected:
    bool ContainsLocal(const Vec2& local) const override;
    std::optional<float> LocalRay(const Vec2& origin, const Vec2& direction) const override;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point{0, 0};
    float distance = 0;
};

class Physics2D {
public:
    // Every active collider containing the point, nearest the camera (smallest z) first.
    static std::vector<Collider2D*> OverlapPointAll(const Vec2& point, int layerMask = -1);
    static Collider2D* OverlapPoint(const Vec2& point, int layerMask = -1);
    // The first collider hit along the ray on the given layers.
    static std::optional<RaycastHit2D> Raycast(const Vec2& origin, const Vec2& direction,
                                               float distance = 1e6f, int layerMask = -1);

    // Pointer presses on colliders: delivered to the components of the collider's object. Returns
    // true when the interface is under the pointer and the world must not get it.
    static std::function<bool()>& PointerOverInterface();
    static void DispatchPointer(); // the engine calls it once per frame, after input
    static void ResetPointer();
};

} // namespace engine
