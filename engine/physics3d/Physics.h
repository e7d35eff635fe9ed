// engine::Physics — the 3D physics world as the game sees it: gravity, ray and shape queries.
//
// Bodies, colliders and contacts are components (Body.h with the body definition and its defaults,
// Collider.h, PhysicsMaterial.h, Contact.h); the world behind them is the module physics3d::PhysicsWorld,
// which the app sets up before the first scene and tears down after the last object is gone.
//
// ---- one fixed step (every 0.02 s of scaled time; none while the time scale is 0) ----------------------
//   1. OnPhysicsStep of every component (forces, velocities, kinematic moves are asked for here).
//   2. Placements pushed to the world: every body or collider whose transform was written since the last
//      step (see below), kinematic MovePosition targets, changed shapes and body definitions.
//   3. The world step: gravity, forces, contacts solved, continuous sweeps for bodies that ask for them.
//   4. Results written back: each awake dynamic body's transform takes the body's placement; the touching
//      collider pairs are compared with the previous step's and the begin / stay / end (or trigger enter /
//      stay / exit) calls are queued, in that order, each with its points, normals and relative velocity.
// After the frame's last step the queued calls are delivered in the order they were recorded (so a
// contact that begins and ends within one frame's steps gets both calls, begin first), then interpolating
// bodies are drawn between their last two step placements; then OnStart and OnUpdate run as usual.
//
// ---- transforms written by game code --------------------------------------------------------------------
// A body's or collider's transform tells the world when its placement changes (its own position,
// rotation, scale or parent, or any ancestor's): the world keeps a list of the changed ones and reads
// them at step 2, and at the start of a query. No transforms are scanned. For a body, the change is a
// teleport by the amount the transform moved since the world last wrote it: velocity is kept, and a body
// parented under a moving object (a platform) is carried with it. Interpolating bodies take the change
// relative to their drawn placement, so a displacement written each frame adds exactly that displacement.
// Body::SetPosition teleports to an exact place whatever is drawn.
//
// ---- contacts --------------------------------------------------------------------------------------------
// Two colliders touch while their shapes are within the contact distance (about 0.02 units) of each other,
// for a body made of several shapes (or of one set off its centre) exactly as for a lone shape. (A platform
// moved by writing its transform has no speed of its own: what rests on it falls after it each step, and
// loses it if the gap grows past that distance; move it with MovePosition to carry.) Calls go to every
// enabled component of the collider's object and, for a collider on a child object, of the body's object too.
// A collider that is disabled, deactivated or destroyed ends its contacts at that moment: the pending calls
// are delivered first, then the other side gets its end (or exit) while the leaving object still exists (from
// inside a contact call, the end waits behind the calls already queued). The leaving side gets no calls. No
// call ever names a freed object.
#pragma once

#include "engine/core/Math.h"

#include <optional>
#include <vector>

namespace engine {

class Collider;
class Body;

enum class QueryTriggers { Ignore = 0, Collide = 1 };

struct RaycastHit {
    Collider* collider = nullptr;
    Body* body = nullptr; // the collider's body; nullptr for a static collider
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0}; // facing the query's start
    float distance = 0;   // along the ray (or the sweep) from its start
};

class Physics {
public:
    static constexpr int AllLayers = -1;

    // ---- gravity ---------------------------------------------------------------------------------------
    static Vec3 Gravity(); // (0, -9.81, 0) until set
    static void SetGravity(const Vec3& g);

    // ---- rays ------------------------------------------------------------------------------------------
    // The nearest hit within maxDistance on the layers of layerMask. A ray starting inside a shape does not
    // hit that shape.
    static std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                             float maxDistance = 1e6f, int layerMask = AllLayers,
                                             QueryTriggers triggers = QueryTriggers::Ignore);
    // Every collider the ray crosses, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = 1e6f, int layerMask = AllLayers,
                                              QueryTriggers triggers = QueryTriggers::Ignore);

    // ---- sweeps ----------------------------------------------------------------------------------------
    // A sphere of `radius` swept from origin along direction; the first collider it would touch.
    static std::optional<RaycastHit> SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                float maxDistance = 1e6f, int layerMask = AllLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore);
    // Every collider the sweep touches (one hit each), nearest first.
    static std::vector<RaycastHit> SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                                 float maxDistance = 1e6f, int layerMask = AllLayers,
                                                 QueryTriggers triggers = QueryTriggers::Ignore);

    // ---- overlaps ----------------------------------------------------------------------------------------
    // Colliders touching the sphere, or the box of `halfExtents` turned by `rotation`, in no set order.
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = AllLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore);
    static std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                             const Quat& rotation = Quat(1, 0, 0, 0),
                                             int layerMask = AllLayers,
                                             QueryTriggers triggers = QueryTriggers::Ignore);
};

} // namespace engine
