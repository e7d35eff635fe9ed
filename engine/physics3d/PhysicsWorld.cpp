// The world on Bullet. Every body, and every object with colliders but no body, is a Node: one
// collision object for its solid colliders and one for its triggers (Bullet decides contact response per
// object, so triggers cannot share a compound with solids). A node watches the transforms it mirrors.
#include "engine/physics3d/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics3d/Body.h"
#include "engine/physics3d/Collider.h"
#include "engine/physics3d/Contact.h"
#include "engine/physics3d/PairTable.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshView.h"

// The box shape's inline plane query trips GCC's uninitialised-use analysis once a class derived from it
// (PaddedChild below) makes this file emit it.
#if defined(__GNUC__) && !defined(__clang__) // clang knows no such warning (and -Werror would say so)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <btBulletDynamicsCommon.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <typeinfo>

namespace engine::physics3d {

namespace {

// Set by Init and cleared by Shutdown. One world at a time is current, and a Shutdown of any other
// world returns without touching anything.
PhysicsWorld* g_current = nullptr;

// Below this sliding speed a contact holds with static friction.
constexpr float StaticFrictionSpeed = 0.05f;
// One pair can collect points from more than one Bullet manifold. Points past this number are left
// out of the record handed to game code; the solver still works with all of them.
constexpr int MaxPointsPerPair = 4;

btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Bullet takes the scalar part last while Quat's constructor takes it first, so this conversion
// and the one below reorder the components as well as change the type.
btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// MaterialOf returns this for a collider whose material is null, so CombineMaterials can read two
// materials without a null check.
const PhysicsMaterial g_defaultMaterial;

// Bullet drops the contact of a compound's child the moment the child's bounding box stops overlapping
// the other shape's, while a lone shape keeps its points up to the contact distance. A body whose
// collider sits off its centre (or that has several) is a compound, so resting on a platform that sinks
// away would end and begin its contact every few steps. Its children's boxes are therefore padded by
// that distance: a contact of a compound lasts exactly as long as one of a lone shape. (Convex hulls made
// from meshes are left as they are.)
template <class Shape> class PaddedChild final : public Shape {
public:
    using Shape::Shape;
    // Widens just the box the broad search sees; the shape that contacts are computed from keeps
    // its size. With a threshold of 0.02, a child reaching from -0.5 to 0.5 on an axis reports
    // -0.52 to 0.52.
    void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override {
        Shape::getAabb(t, lo, hi);
        const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        lo -= pad;
        hi += pad;
    }
};

// A lone shape as it is, or the child of a compound with its padded box.
template <class Shape, class... Args>
std::unique_ptr<btCollisionShape> NewShape(bool single, Args&&... args) {
    if (single)
        return std::make_unique<Shape>(std::forward<Args>(args)...);
    return std::make_unique<PaddedChild<Shape>>(std::forward<Args>(args)...);
}

} // namespace

struct Node;

// One Bullet collision object of a node: its solids or its triggers.
struct Part {
    // A collision object's user pointer leads to its Part, and this leads on to the node. Both
    // stay valid while the node list grows, because nodes are held by unique_ptr and do not move
    // in memory.
    Node* node = nullptr;
    bool sensor = false;
    std::vector<Collider*> colliders; // compound child i is colliders[i]
    // The placements and scales the present shapes were built with. ApplyPlacement compares them
    // with fresh values to choose between leaving the shapes, moving one child of a compound, and
    // rebuilding the part.
    std::vector<btTransform> childLocal;
    std::vector<Vec3> childScale;
    std::unique_ptr<btCollisionObject> object; // a btRigidBody for a body's solids
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    // Bullet's triangle shape keeps a pointer to its triangle data and does not own it, so the
    // data is held here for as long as the shape is in use.
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    bool compound = false;
    bool dirty = false; // shapes to rebuild (see Reshape)
    // True while Bullet's world holds the object. It keeps RemovePartObject from taking an object
    // out twice and limits box updates in SetPose and ApplyPlacement to objects Bullet knows.
    bool inWorld = false;

    // Turns the index Bullet reports into a collider. For a compound it is the child number; for a
    // lone mesh it may be a triangle number, so it is ignored and the one collider is returned. A
    // missing index (-1) on a compound falls back to its first collider, and a part without
    // colliders gives nullptr.
    Collider* At(int index) const {
        if (colliders.empty())
            return nullptr;
        if (compound && index >= 0 && index < static_cast<int>(colliders.size()))
            return colliders[static_cast<std::size_t>(index)];
        return colliders[0];
    }
};

// Ties a transform to its Bullet objects. Game code's writes arrive through PlacementChanged, wait
// in the world's dirty list and reach Bullet in ApplyPlacement; results go the other way through
// Show. The shown placement records where those two directions last agreed, so a later write can
// be read as a difference from it.
struct Node final : Transform::Watcher {
    PhysicsWorld::Impl* world = nullptr;
    Body* body = nullptr; // nullptr: the static colliders of one object
    Transform* transform = nullptr;
    Part solid, sensor;
    bool placementDirty = false;
    Vec3 shownPosition{0, 0, 0}; // what the world last wrote to, or read from, the transform
    Quat shownRotation{1, 0, 0, 0};
    Vec3 previousPosition{0, 0, 0}; // before the last step, for interpolation
    Quat previousRotation{1, 0, 0, 0};
    // Taken just before the world step, so a contact record holds the speed at which things met
    // and not what the solver left of it.
    Vec3 velocityBefore{0, 0, 0};
    std::optional<Vec3> movePosition; // kinematic targets for the next step
    std::optional<Quat> moveRotation;
    // Set when the last step followed a target. The next step without one then clears the velocity
    // once, so the body does not go on pushing what it touches.
    bool kinematicMoved = false;
    // The definition as last applied to Bullet.
    float appliedMass = -1, appliedDrag = -1, appliedAngularDrag = -1, appliedSleep = -1;
    // Here and in the numbers above, -1 means not applied yet. ResetApplied puts it back whenever
    // a new rigid body is made, which makes ApplyDefinition write the settings to it again.
    int appliedKinematic = -1, appliedGravity = -1, appliedDetection = -1;
    AxisLocks appliedFreezePosition, appliedFreezeRotation;
    bool freezeApplied = false;

    void PlacementChanged(Transform& t) override;
    btRigidBody* Rigid() const { return body ? static_cast<btRigidBody*>(solid.object.get()) : nullptr; }
    bool Dynamic() const { return body && !body->isKinematic; }
};

// Colliders are named by id and not by pointer, since a record can outlive them: it waits in the
// event queue and is kept until the next step for comparison. DeliverOne resolves the ids and
// drops the event if either is gone.
struct PairRecord {
    ObjectId a, b; // colliders, a on the lower slot
    bool trigger = false;
    bool seen = false; // recorded again in the step being compared
    int pointCount = 0;
    std::array<ContactPoint, MaxPointsPerPair> points{}; // normals from b towards a
    Vec3 relativeVelocity{0, 0, 0};                      // a's minus b's
};

enum class EventKind { Begin = 0, Stay = 1, End = 2 }; // also the index of the call to make
// Holds its own copy of the pair, because the touching list it came from is swapped and reused
// before the calls are made.
struct ContactEvent {
    EventKind kind;
    PairRecord pair;
    ObjectId leaving{}; // a collider going away: its side hears nothing
};

struct PhysicsWorld::Impl {
    // Bullet's world, made with the first collider or query: a run without 3D physics (the puzzle) never
    // pays for its pools and tables.
    struct Bullet {
        // The order of these members matters. The world is built from the ones above it, and since
        // members are destroyed in reverse, it goes first, while its dispatcher, broadphase and
        // solver still exist.
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher{&configuration};
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    };
    std::unique_ptr<Bullet> bullet;
    // Makes Bullet on first use. Code that should not cause that, such as Step, RecordContacts and
    // the queries, tests the bullet pointer itself.
    Bullet& Bt() {
        if (!bullet)
            MakeBullet();
        return *bullet;
    }
    Vec3 gravity{0, -9.81f, 0};

    std::vector<std::unique_ptr<Node>> nodes;
    // Holds a node at most once, guarded by placementDirty. The pointers are raw, so DestroyNode
    // has to take its node out of here before freeing it.
    std::vector<Node*> dirtyNodes;
    std::vector<Ref<Collider>> pending; // colliders waiting for a node
    bool shapesDirty = false;           // some part waits for its shapes
    const Node* showing = nullptr;      // the node whose transform the world is writing itself
    std::vector<int> hooks;             // frame hooks, removed at shutdown

    // Maps a pair's key to its place in the list above. The two must change together: EndPairsOf
    // moves records about, and RecordContacts swaps both in one go.
    std::vector<PairRecord> current; // the touching pairs after the last step
    PairTable currentIndex;
    std::vector<PairRecord> scratch;
    PairTable scratchIndex;
    std::vector<ContactEvent> events;
    std::deque<Contact> contacts; // by nesting depth of delivery; a deque keeps them in place
    // Index of the next event to deliver. The queue is emptied when the outermost Deliver
    // finishes, not event by event.
    std::size_t delivered = 0;
    // Nesting depth of contact calls. While it is above zero, a collider that leaves queues its
    // ends instead of delivering them on the spot.
    int delivering = 0;
    // The step length the damping values were worked out for; Step recomputes them when it
    // changes.
    float stepSeconds = 0.02f;

    void MakeBullet() {
        bullet = std::make_unique<Bullet>();
        btDiscreteDynamicsWorld& world = bullet->world;
        // Gravity may have been set before Bullet existed, so the stored value is handed over
        // here.
        world.setGravity(ToBt(gravity));
        world.getDispatchInfo().m_allowedCcdPenetration = 0.001f;
        // The solver stops iterating once a pass changes the contacts' velocities by less than 1 mm/s in
        // all (the sum of their squared changes below this): resting and settled contacts, warm-started
        // from the last step, converge in a pass or two instead of running all ten. What moves is not
        // visibly different.
        world.getSolverInfo().m_leastSquaresResidualThreshold = 1e-6f;
    }

    // ---- nodes ------------------------------------------------------------------------------------------
    Node* MakeNode(Body* body, Transform* transform) {
        // The placement read here becomes both the shown and the previous one, so a new node
        // starts with no pending difference and nothing to blend. The returned pointer stays owned
        // by the node list.
        auto node = std::make_unique<Node>();
        node->world = this;
        node->body = body;
        node->transform = transform;
        node->solid.node = node->sensor.node = node.get();
        node->sensor.sensor = true;
        node->shownPosition = transform->Position();
        node->shownRotation = transform->Rotation();
        node->previousPosition = node->shownPosition;
        node->previousRotation = node->shownRotation;
        transform->SetWatcher(node.get());
        nodes.push_back(std::move(node));
        return nodes.back().get();
    }

    void Unwatch(Node* node, Transform* t) {
        // Another node may have taken over the transform in the meantime, for instance when a body
        // is added to an object with static colliders. Its watcher must then stay, hence the
        // comparison.
        if (t && t->GetWatcher() == node)
            t->SetWatcher(nullptr);
    }

    // Takes the object out of Bullet's world but keeps it alive, because BuildPart still reads the
    // old velocity and pose from it. A second call does nothing.
    void RemovePartObject(Part& part) {
        if (!part.object || !part.inWorld)
            return;
        if (auto* rigid = btRigidBody::upcast(part.object.get()))
            Bt().world.removeRigidBody(rigid);
        else
            Bt().world.removeCollisionObject(part.object.get());
        part.inWorld = false;
    }

    // Clears the colliders' links and the watchers before the node is freed, since both point at
    // it. No contact ends are sent from here; Detach does that for a collider that leaves during
    // play.
    void DestroyNode(Node* node) {
        for (Part* part : {&node->solid, &node->sensor}) {
            for (Collider* c : part->colliders) {
                c->_node = nullptr;
                c->_child = -1;
                Unwatch(node, c->GetTransform());
            }
            RemovePartObject(*part);
        }
        Unwatch(node, node->transform);
        dirtyNodes.erase(std::remove(dirtyNodes.begin(), dirtyNodes.end(), node), dirtyNodes.end());
        nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [node](auto& n) { return n.get() == node; }),
                    nodes.end());
    }

    static Body* NearestBody(const Collider& c) {
        // Starts at the collider's own object and climbs, so a body there wins over one on a
        // parent. A body without a node does not count, which is how RemoveBody makes its
        // colliders look further up.
        for (SceneObject* o = c.Owner(); o; o = o->Parent())
            if (auto* b = o->GetComponent<Body>(); b && b->_node)
                return b;
        return nullptr;
    }

    void Attach(Collider& c) {
        Node* node = nullptr;
        // Under a body the collider joins the body's node, however deep in the hierarchy it sits.
        // Without one, the static colliders on the same object share a node, found through their
        // transform's watcher.
        if (Body* body = NearestBody(c)) {
            node = body->_node;
        } else {
            Transform* t = c.GetTransform();
            node = dynamic_cast<Node*>(t->GetWatcher());
            if (!node || node->body)
                node = MakeNode(nullptr, t);
        }
        Part& part = c.isTrigger ? node->sensor : node->solid;
        part.colliders.push_back(&c);
        Reshape(part);
        c._node = node;
        // The node already watches its own transform. A collider on a child object needs its own
        // watch, or moving the child against the body would go unnoticed.
        if (c.GetTransform() != node->transform)
            c.GetTransform()->SetWatcher(node);
        c.GetTransform()->LocalToWorld(); // read, so the next change is reported
    }

    // Takes a collider out of its node (its contacts end first) and forgets the node when it is empty.
    void Detach(Collider& c) {
        Node* node = c._node;
        if (!node)
            return;
        // Must come before the links are cut: the end call names the collider's body, which it
        // finds through the collider's node.
        EndPairsOf(c.Id());
        for (Part* part : {&node->solid, &node->sensor}) {
            auto it = std::find(part->colliders.begin(), part->colliders.end(), &c);
            if (it == part->colliders.end())
                continue;
            part->colliders.erase(it);
            Reshape(*part);
        }
        c._node = nullptr;
        c._child = -1;
        // Colliders on one object share its transform, and the node has its own. The watch is
        // given up just when neither the node nor a remaining collider still needs it.
        bool transformShared = c.GetTransform() == node->transform;
        for (Part* part : {&node->solid, &node->sensor})
            for (Collider* other : part->colliders)
                transformShared = transformShared || other->GetTransform() == c.GetTransform();
        if (!transformShared)
            Unwatch(node, c.GetTransform());
        // A body's node stays even without colliders, since the body still has a velocity and a
        // placement; RemoveBody destroys it. A static node has no such use once empty.
        if (!node->body && node->solid.colliders.empty() && node->sensor.colliders.empty())
            DestroyNode(node);
    }

    void Reshape(Part& part) {
        // Only marks the part. The rebuild waits for the end of Sync, so several changes between
        // two syncs cost one rebuild.
        part.dirty = true;
        shapesDirty = true;
    }

    void MarkDirty(Node* node) {
        // Repeated writes to a transform between two syncs add one entry; ApplyPlacement reads the
        // final placement, so the steps in between are not needed.
        if (node->placementDirty)
            return;
        node->placementDirty = true;
        dirtyNodes.push_back(node);
    }

    // ---- shapes -------------------------------------------------------------------------------------------
    std::unique_ptr<btCollisionShape> MakeShape(Part& part, Collider& c, const Vec3& scale, bool single) {
        // Shapes are built at their final size from the magnitude of the scale, because a Bullet
        // transform carries rotation and position but no scale.
        const Vec3 s = glm::abs(scale);
        auto axisScale = [&](ShapeAxis axis) { return s[static_cast<int>(axis)]; };
        // A round cross-section cannot be stretched into an oval, so the larger scale of the two
        // other axes is used. For axis 1 those are components 2 and 0: a scale of (2, 5, 3) gives
        // 3.
        auto radialScale = [&](ShapeAxis axis) {
            int i = static_cast<int>(axis);
            return std::max(s[(i + 1) % 3], s[(i + 2) % 3]);
        };
        switch (c.GetShape()) {
        case Collider::Shape::Box: {
            // Bullet takes half extents. A size of (1, 2, 1) at scale 2 gives (1, 2, 1); the lower
            // bound keeps a flat or zero-sized box from having no thickness.
            Vec3 half = glm::max(static_cast<BoxCollider&>(c).size * s * 0.5f, Vec3(1e-4f));
            return NewShape<btBoxShape>(single, ToBt(half));
        }
        // A sphere stays a sphere under uneven scale, sized by the largest axis: radius 0.5 at
        // scale (1, 3, 2) becomes 1.5.
        case Collider::Shape::Sphere:
            return NewShape<btSphereShape>(
                single, std::max(1e-4f, static_cast<SphereCollider&>(c).radius * std::max({s.x, s.y, s.z})));
        case Collider::Shape::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            float r = std::max(1e-4f, cap.radius * radialScale(cap.direction));
            // The collider's height includes both round ends, while Bullet wants the length
            // between their centres: height 2 with radius 0.5 leaves 1. A height below the
            // diameter gives 0, which is a sphere.
            float h = std::max(0.0f, cap.height * axisScale(cap.direction) - 2 * r);
            switch (cap.direction) {
            case ShapeAxis::X:
                return NewShape<btCapsuleShapeX>(single, r, h);
            case ShapeAxis::Z:
                return NewShape<btCapsuleShapeZ>(single, r, h);
            default:
                return NewShape<btCapsuleShape>(single, r, h);
            }
        }
        case Collider::Shape::Cylinder: {
            auto& cyl = static_cast<CylinderCollider&>(c);
            float r = std::max(1e-4f, cyl.radius * radialScale(cyl.direction));
            // Bullet takes a cylinder as half extents, so height 2 at scale 1 gives 1 along the
            // axis, with the radius on the other two.
            float h = std::max(1e-4f, cyl.height * axisScale(cyl.direction) * 0.5f);
            switch (cyl.direction) {
            case ShapeAxis::X:
                return NewShape<btCylinderShapeX>(single, btVector3(h, r, r));
            case ShapeAxis::Z:
                return NewShape<btCylinderShapeZ>(single, btVector3(r, r, h));
            default:
                return NewShape<btCylinderShape>(single, btVector3(r, h, r));
            }
        }
        case Collider::Shape::Mesh:
            return MakeMeshShape(part, c, s, single);
        }
        return nullptr;
    }

    std::unique_ptr<btCollisionShape> MakeMeshShape(Part& part, Collider& c, const Vec3& s, bool single) {
        auto* view = c.GetComponent<MeshView>();
        auto mesh = view ? view->GetMesh() : nullptr;
        // An empty shape keeps the child list in step with the collider list, so the index of each
        // later collider still fits.
        if (!mesh || mesh->TriangleCount() == 0) {
            Log::Warning("MeshCollider on " + c.Owner()->Path() +
                         " has no mesh view with triangles; it is empty.");
            return std::make_unique<btEmptyShape>();
        }
        // Exact triangles only as the one shape of an unmoving object: Bullet cannot push triangle soups,
        // and a compound would mix triangle numbers with its own child numbers.
        const bool exact = single && !part.sensor && (!part.node->body || part.node->body->isKinematic);
        if (!exact) {
            auto hull = std::make_unique<btConvexHullShape>();
            // The false puts off the bounding box, which would otherwise be worked out again for
            // each vertex; the call after the loop does it once.
            for (const Vec3& v : mesh->vertices)
                hull->addPoint(ToBt(v * s), false);
            hull->recalcLocalAabb();
            return hull;
        }
        auto triangles = std::make_unique<btTriangleMesh>();
        // Takes the indices three at a time. One or two left over at the end do not make a
        // triangle and are ignored.
        for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3)
            triangles->addTriangle(ToBt(mesh->vertices[mesh->indices[i]] * s),
                                   ToBt(mesh->vertices[mesh->indices[i + 1]] * s),
                                   ToBt(mesh->vertices[mesh->indices[i + 2]] * s));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
        part.meshes.push_back(std::move(triangles));
        return shape;
    }

    // The collider's placement relative to its node's object, centre offset included.
    btTransform ChildLocal(const Node& node, Collider& c, Vec3& scaleOut) {
        Transform* t = c.GetTransform();
        // The scale goes out separately because it is built into the shape. The centre offset is
        // scaled here: a centre of (0, 1, 0) at scale 2 sits 2 units up.
        scaleOut = t->LossyScale();
        Vec3 offset = c.center * scaleOut;
        if (t == node.transform)
            return btTransform(btQuaternion::getIdentity(), ToBt(offset));
        Quat nodeRot = node.transform->Rotation();
        Vec3 nodePos = node.transform->Position();
        // Brings the collider's world placement into the node's frame by undoing the node's
        // rotation. The centre offset is given in the collider's own axes, so it is turned by the
        // relative rotation before it is added.
        Quat rot = glm::inverse(nodeRot) * t->Rotation();
        Vec3 pos = glm::inverse(nodeRot) * (t->Position() - nodePos) + rot * offset;
        return btTransform(ToBt(rot), ToBt(pos));
    }

    void BuildPart(Part& part) {
        Node& node = *part.node;
        // The object leaves Bullet's world before its shapes are freed, because the world would
        // otherwise go on using them.
        RemovePartObject(part);
        part.dirty = false;
        part.shape.reset();
        part.childShapes.clear();
        part.meshes.clear();
        part.childLocal.clear();
        part.childScale.clear();
        part.compound = false;
        // A body's solid part gets an object even with no colliders, since the rigid body is what
        // carries velocity and forces. Other parts without colliders have no object at all.
        if (part.colliders.empty() && !(node.body && !part.sensor)) {
            part.object.reset();
            return;
        }
        for (Collider* c : part.colliders) {
            Vec3 scale;
            part.childLocal.push_back(ChildLocal(node, *c, scale));
            part.childScale.push_back(scale);
        }
        // One collider with no offset or turn of its own is used as it is. A single collider with
        // a shifted centre still needs a compound, because that is where the offset is stored.
        const bool single = part.colliders.size() == 1 && part.childLocal[0] == btTransform::getIdentity();
        if (part.colliders.empty()) {
            part.shape = std::make_unique<btEmptyShape>();
        } else if (single) {
            part.shape = MakeShape(part, *part.colliders[0], part.childScale[0], true);
            part.colliders[0]->_child = 0;
        } else {
            auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(part.colliders.size()));
            for (std::size_t i = 0; i < part.colliders.size(); ++i) {
                part.childShapes.push_back(MakeShape(part, *part.colliders[i], part.childScale[i], false));
                compound->addChildShape(part.childLocal[i], part.childShapes.back().get());
                // Records the child number for ColliderBounds. It equals the collider's place in
                // the list, which At relies on when it maps a contact or hit back to a collider.
                part.colliders[i]->_child = static_cast<int>(i);
            }
            part.compound = true;
            part.shape = std::move(compound);
        }

        btTransform pose(ToBt(node.transform->Rotation()), ToBt(node.transform->Position()));
        if (node.body && !part.sensor) {
            // A body that is rebuilt in motion keeps its velocity and Bullet's pose. The transform
            // may hold a blended placement drawn between two steps, so it supplies the pose just
            // for a body that had no object yet.
            btRigidBody* old = node.Rigid();
            btVector3 v = old ? old->getLinearVelocity() : btVector3(0, 0, 0);
            btVector3 w = old ? old->getAngularVelocity() : btVector3(0, 0, 0);
            if (old)
                pose = old->getWorldTransform();
            // The mass of 1 lasts until ApplyDefinition below, which sets the real mass and the
            // inertia of the new shape. No motion state is passed, because Step and Show carry
            // placements to the transform.
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, part.shape.get());
            auto rigid = std::make_unique<btRigidBody>(info);
            // No gyroscopic torque: game bodies spin as they are pushed, and a step is cheaper without it.
            rigid->setFlags(rigid->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
            rigid->setWorldTransform(pose);
            rigid->setInterpolationWorldTransform(pose);
            rigid->setLinearVelocity(v);
            rigid->setAngularVelocity(w);
            part.object = std::move(rigid);
            // The new object knows none of the settings the old one had, so they are marked as not
            // applied.
            ResetApplied(node);
        } else {
            part.object = std::make_unique<btCollisionObject>();
            part.object->setCollisionShape(part.shape.get());
            part.object->setWorldTransform(pose);
        }
        btCollisionObject* object = part.object.get();
        // Contacts and query hits find their way back to colliders through this pointer. An object
        // without it is skipped by RecordContacts and by the query filters.
        object->setUserPointer(&part);
        // Bullet calls the contact-added callback just for pairs in which an object carries this
        // flag. Without it new contact points would keep Bullet's own friction and bounce.
        int flags = object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (part.sensor)
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // A plain collision object starts out flagged as static. A trigger that rides on a body
        // moves, so the flag is taken off.
        if (part.sensor && node.body)
            flags &= ~btCollisionObject::CF_STATIC_OBJECT;
        object->setCollisionFlags(flags);
        if (node.body && !part.sensor) {
            // Comes before the insertion because Bullet picks the collision group of a rigid body
            // as it is added, by whether it is kinematic or static.
            ApplyDefinition(node);
            Bt().world.addRigidBody(node.Rigid());
            if (node.body->startAsleep && node.Dynamic())
                node.Rigid()->setActivationState(ISLAND_SLEEPING);
        } else if (part.sensor && node.body) {
            // Bullet skips a pair in which neither object is active. Held awake, the trigger goes
            // on meeting bodies that have fallen asleep inside it.
            object->setActivationState(DISABLE_DEACTIVATION);
            Bt().world.addCollisionObject(object, btBroadphaseProxy::DefaultFilter,
                                          btBroadphaseProxy::AllFilter);
        } else {
            // Static objects are masked against their own group, so two of them are not tested
            // against each other. A static trigger therefore does not report static colliders.
            Bt().world.addCollisionObject(object, btBroadphaseProxy::StaticFilter,
                                          btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
        part.inWorld = true;
        // A body's own triggers never report its own solids.
        if (node.solid.object && node.sensor.object) {
            node.solid.object->setIgnoreCollisionCheck(node.sensor.object.get(), true);
            node.sensor.object->setIgnoreCollisionCheck(node.solid.object.get(), true);
        }
    }

    // ---- body definition
    // ------------------------------------------------------------------------------------
    static void ResetApplied(Node& node) {
        node.appliedMass = node.appliedDrag = node.appliedAngularDrag = node.appliedSleep = -1;
        node.appliedKinematic = node.appliedGravity = node.appliedDetection = -1;
        node.freezeApplied = false;
    }

    // Bullet multiplies velocity by (1 - damping) to the power dt in a step. Solving that for a
    // division by 1 + drag * dt gives this formula: drag 1 at 0.02 s yields about 0.63, and each
    // step then divides the speed by 1.02.
    static float Damping(float drag, float dt) {
        if (drag <= 0)
            return 0;
        return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
    }

    // Compares the body's fields with what was last applied and writes just the differences. Step
    // calls it for each rigid body, so game code can change a field directly and have it take
    // effect at the next step.
    void ApplyDefinition(Node& node) {
        btRigidBody* rigid = node.Rigid();
        if (!rigid)
            return;
        Body& b = *node.body;
        // The collision group is chosen at insertion, so a body that turns kinematic or dynamic
        // has to be taken out and put back. During BuildPart the object is not in the world yet,
        // and the insertion is left to that method.
        const bool reinsert = node.solid.inWorld && (b.isKinematic != (node.appliedKinematic == 1) ||
                                                     (!b.isKinematic && b.mass != node.appliedMass));
        if (reinsert)
            Bt().world.removeRigidBody(rigid);
        if (b.isKinematic != (node.appliedKinematic == 1) || b.mass != node.appliedMass) {
            int flags = rigid->getCollisionFlags();
            if (b.isKinematic) {
                rigid->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
                rigid->setMassProps(0, btVector3(0, 0, 0));
                // Bullet works out the motion of a kinematic body just while it is not asleep, so
                // it is kept from sleeping.
                rigid->setActivationState(DISABLE_DEACTIVATION);
                rigid->setLinearVelocity(btVector3(0, 0, 0));
                rigid->setAngularVelocity(btVector3(0, 0, 0));
            } else {
                rigid->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
                // Bullet reads a mass of zero as a static object, so a zero or negative mass
                // becomes a very small one and the body stays movable.
                float mass = std::max(b.mass, 1e-6f);
                btVector3 inertia(0, 0, 0);
                rigid->getCollisionShape()->calculateLocalInertia(mass, inertia);
                rigid->setMassProps(mass, inertia);
                // An ordinary change of state does not override the one that forbids sleeping,
                // which a kinematic body was given. It has to be forced, or the body could not
                // fall asleep after turning dynamic.
                rigid->forceActivationState(ACTIVE_TAG);
                rigid->activate(true);
            }
            rigid->updateInertiaTensor();
            node.appliedKinematic = b.isKinematic ? 1 : 0;
            node.appliedMass = b.mass;
            // Putting the body back into the world can hand it the world's gravity, so gravity is
            // marked as not applied and settled again below. That block must stay after the
            // reinsertion.
            node.appliedGravity = -1;
        }
        if (reinsert)
            Bt().world.addRigidBody(rigid);
        if ((b.useGravity ? 1 : 0) != node.appliedGravity) {
            int flags = rigid->getFlags();
            rigid->setFlags(b.useGravity ? flags & ~BT_DISABLE_WORLD_GRAVITY
                                         : flags | BT_DISABLE_WORLD_GRAVITY);
            rigid->setGravity(b.useGravity && !b.isKinematic ? ToBt(gravity) : btVector3(0, 0, 0));
            node.appliedGravity = b.useGravity ? 1 : 0;
        }
        // Step sets appliedDrag to -1 when the step length changes, which brings both damping
        // values through here again even if the body's fields are the same.
        if (b.drag != node.appliedDrag || b.angularDrag != node.appliedAngularDrag) {
            rigid->setDamping(Damping(b.drag, stepSeconds), Damping(b.angularDrag, stepSeconds));
            node.appliedDrag = b.drag;
            node.appliedAngularDrag = b.angularDrag;
        }
        if (!node.freezeApplied || !(b.freezePosition == node.appliedFreezePosition) ||
            !(b.freezeRotation == node.appliedFreezeRotation)) {
            // Bullet scales motion on each axis by these factors. Freezing y alone gives (1, 0,
            // 1), which lets x and z move and holds y.
            auto factor = [](const AxisLocks& l) { return btVector3(l.x ? 0 : 1, l.y ? 0 : 1, l.z ? 0 : 1); };
            rigid->setLinearFactor(factor(b.freezePosition));
            rigid->setAngularFactor(factor(b.freezeRotation));
            node.appliedFreezePosition = b.freezePosition;
            node.appliedFreezeRotation = b.freezeRotation;
            node.freezeApplied = true;
        }
        if (b.sleepThreshold != node.appliedSleep) {
            rigid->setSleepingThresholds(b.sleepThreshold, b.sleepThreshold);
            node.appliedSleep = b.sleepThreshold;
        }
        if (static_cast<int>(b.collisionDetection) != node.appliedDetection) {
            // A motion threshold of zero turns continuous sweeping off for this body.
            if (b.collisionDetection == CollisionDetection::Discrete) {
                rigid->setCcdMotionThreshold(0);
                rigid->setCcdSweptSphereRadius(0);
            } else {
                btVector3 lo, hi;
                rigid->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
                btVector3 half = (hi - lo) * 0.5f;
                // The sweep is sized by the thinnest half extent, so the swept sphere fits inside
                // the body. A lone 1 x 2 x 1 box has r = 0.5: it is swept once it moves more than
                // 0.25 in a step, with a sphere of radius 0.4.
                float r = std::max(1e-3f, std::min({half.x(), half.y(), half.z()}));
                rigid->setCcdMotionThreshold(r * 0.5f);
                rigid->setCcdSweptSphereRadius(r * 0.8f);
            }
            node.appliedDetection = static_cast<int>(b.collisionDetection);
        }
    }

    // ---- sync: pending colliders, shapes, placements ------------------------------------------------------
    void Sync() {
        // Gives waiting colliders their nodes. An entry is dropped if the collider is gone,
        // disabled or already attached, so a collider queued twice is attached once.
        if (!pending.empty()) {
            auto list = std::move(pending);
            pending.clear();
            for (auto& ref : list)
                if (Collider* c = ref.Get(); c && !c->_node && c->IsActiveAndEnabled())
                    Attach(*c);
        }
        if (!dirtyNodes.empty()) {
            // Regrouping is put off until the loop is over, because Detach and Attach can destroy
            // and create nodes while the loop still holds pointers to them.
            std::vector<Collider*> moved;
            for (Node* n : dirtyNodes)
                ApplyPlacement(*n, moved);
            // The flags are cleared after all placements are applied. A change reported during
            // that loop then finds its node still marked and does not grow the list being walked.
            for (Node* n : dirtyNodes)
                n->placementDirty = false;
            dirtyNodes.clear();
            // Colliders that now sit under another body (or under none) move to their new node.
            for (Collider* c : moved) {
                Detach(*c);
                Attach(*c);
            }
        }
        // Runs last, because attaching, detaching and applying placements can each mark parts for
        // rebuilding.
        if (shapesDirty) {
            shapesDirty = false;
            for (auto& n : nodes)
                for (Part* part : {&n->solid, &n->sensor})
                    if (part->dirty)
                        BuildPart(*part);
        }
    }

    btRigidBody* RigidOf(const Body& b) {
        if (!b._node)
            return nullptr;
        // The node is read again afterwards, since building runs a whole Sync. A body that has no
        // node, such as an ignored second one on an object, gives nullptr.
        EnsureBuilt(*b._node);
        return b._node ? b._node->Rigid() : nullptr;
    }

    // Builds what a body call needs at once (a body made this frame, a collider added since the last step).
    void EnsureBuilt(Node& node) {
        if (!pending.empty() || node.solid.dirty || node.sensor.dirty)
            Sync();
    }

    void ApplyPlacement(Node& node, std::vector<Collider*>& moved) {
        // A change of parent arrives here as a change of placement. A collider whose nearest body
        // is no longer this node's is handed back for Sync to move.
        for (Part* part : {&node.solid, &node.sensor})
            for (Collider* c : part->colliders)
                if (NearestBody(*c) != node.body)
                    moved.push_back(c);
        Transform* t = node.transform;
        const Vec3 position = t->Position();
        const Quat rotation = t->Rotation();
        if (btRigidBody* rigid = node.Rigid()) {
            // The write is taken as a difference from what was last shown, because the drawn place
            // may lag behind Bullet's. A body drawn at x = 1.0 while Bullet has it at 1.2, and
            // then written to 1.5, moves by 0.5 to 1.7.
            if (position != node.shownPosition || rotation != node.shownRotation) {
                btTransform pose = rigid->getWorldTransform();
                Vec3 target = FromBt(pose.getOrigin()) + (position - node.shownPosition);
                Quat turn = rotation * glm::inverse(node.shownRotation);
                Quat targetRotation = glm::normalize(turn * FromBt(pose.getRotation()));
                // The drawn motion stays continuous: the step before moves by the same amount.
                const Vec3 previous = node.previousPosition + (position - node.shownPosition);
                const Quat previousRotation = glm::normalize(turn * node.previousRotation);
                SetPose(node, target, targetRotation);
                // SetPose makes the previous placement equal to the new one, so the shifted values
                // worked out above have to be written after it.
                node.previousPosition = previous;
                node.previousRotation = previousRotation;
                node.shownPosition = position;
                node.shownRotation = rotation;
            }
        } else if (position != node.shownPosition || rotation != node.shownRotation) {
            // Nothing static is blended or simulated, so the transform's placement is taken over
            // as it is. The boxes are refreshed at once because a query may follow before the next
            // step.
            btTransform pose(ToBt(rotation), ToBt(position));
            for (Part* part : {&node.solid, &node.sensor})
                if (part->object) {
                    part->object->setWorldTransform(pose);
                    part->object->setInterpolationWorldTransform(pose);
                    if (part->inWorld) {
                        Bt().world.updateSingleAabb(part->object.get());
                        WakeAround(*part->object);
                    }
                }
            node.shownPosition = position;
            node.shownRotation = rotation;
        }
        // Child colliders moved against their object, or anything rescaled: reshape.
        for (Part* part : {&node.solid, &node.sensor}) {
            if (part->dirty)
                continue;
            for (std::size_t i = 0; i < part->colliders.size() && !part->dirty; ++i) {
                Vec3 scale;
                btTransform local = ChildLocal(node, *part->colliders[i], scale);
                // Scale is part of a shape's dimensions, so a change means new shapes. The small
                // tolerance keeps rounding in the hierarchy's scale from causing a rebuild.
                if (glm::length(scale - part->childScale[i]) > 1e-5f)
                    Reshape(*part);
                else if (!(local == part->childLocal[i])) {
                    // A lone shape has nowhere to store an offset, so it has to become a compound.
                    // An existing compound just has the one child moved, which costs far less than
                    // a rebuild.
                    if (!part->compound) {
                        Reshape(*part);
                    } else {
                        static_cast<btCompoundShape*>(part->shape.get())
                            ->updateChildTransform(static_cast<int>(i), local);
                        part->childLocal[i] = local;
                    }
                }
            }
        }
        // Read every watched transform, so the next change is reported again.
        t->LocalToWorld();
        for (Part* part : {&node.solid, &node.sensor})
            for (Collider* c : part->colliders)
                c->GetTransform()->LocalToWorld();
    }

    // A static collider moved into sleeping bodies: they wake, or it would pass through them.
    void WakeAround(const btCollisionObject& object) {
        struct Waker : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* proxy) override {
                auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (auto* rigid = btRigidBody::upcast(other); rigid && !rigid->isStaticOrKinematicObject())
                    rigid->activate(true);
                // Returning true continues the search, so each body whose box overlaps is visited.
                return true;
            }
        } waker;
        btVector3 lo, hi;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
        // Bodies resting against the object may lie just outside its box; the margin takes them
        // in.
        const btVector3 margin(0.05f, 0.05f, 0.05f);
        Bt().broadphase.aabbTest(lo - margin, hi + margin, waker);
    }

    // Needs an existing rigid body; the callers make sure of one. Velocity is kept, and the
    // previous placement jumps along, so a blended drawing does not streak from the old place to
    // the new.
    void SetPose(Node& node, const Vec3& position, const Quat& rotation) {
        btTransform pose(ToBt(rotation), ToBt(position));
        btRigidBody* rigid = node.Rigid();
        rigid->setWorldTransform(pose);
        rigid->setInterpolationWorldTransform(pose);
        // Besides placing the body, this call turns its inertia tensor to the new rotation, which
        // writing the transform alone does not do.
        rigid->setCenterOfMassTransform(pose);
        if (node.Dynamic())
            rigid->activate(true);
        if (node.solid.inWorld)
            Bt().world.updateSingleAabb(rigid);
        node.previousPosition = position;
        node.previousRotation = rotation;
        // The trigger object has no motion of its own in Bullet, so it is carried along here and
        // again at the start of a step.
        if (node.sensor.object) {
            node.sensor.object->setWorldTransform(pose);
            if (node.sensor.inWorld)
                Bt().world.updateSingleAabb(node.sensor.object.get());
        }
    }

    // Writes a placement to the node's transform without reporting it back to the world.
    void Show(Node& node, const Vec3& position, const Quat& rotation) {
        showing = &node; // objects parented below still hear of it: they are carried
        node.transform->SetPosition(position);
        node.transform->SetRotation(rotation);
        node.transform->LocalToWorld();
        showing = nullptr;
        // Read back instead of copied from the arguments: under a parent the transform may return
        // a slightly different value, and ApplyPlacement compares exactly.
        node.shownPosition = node.transform->Position();
        node.shownRotation = node.transform->Rotation();
    }

    // ---- the step
    // ------------------------------------------------------------------------------------------
    void Step(float dt) {
        if (dt <= 0)
            return;
        // Damping depends on the step length, so it is marked for recomputation. One of the two
        // drag values is enough, since ApplyDefinition sets both together.
        if (dt != stepSeconds) {
            stepSeconds = dt;
            for (auto& n : nodes)
                n->appliedDrag = -1;
        }
        // Must come before the loops, since it can create and destroy nodes and rigid bodies.
        Sync();
        for (auto& n : nodes) {
            btRigidBody* rigid = n->Rigid();
            if (!rigid)
                continue;
            ApplyDefinition(*n);
            const btTransform& pose = rigid->getWorldTransform();
            // Saved before the step moves the body, as the start of the next blend and, for a
            // kinematic body, as the place its velocity is measured from.
            n->previousPosition = FromBt(pose.getOrigin());
            n->previousRotation = FromBt(pose.getRotation());
            if (n->body->isKinematic)
                PushKinematic(*n, dt);
            // Read after PushKinematic, so a body moved towards a target counts with the speed it
            // got for this step.
            n->velocityBefore = FromBt(rigid->getLinearVelocity());
            if (n->sensor.object) {
                // The pose is a reference to the rigid body's transform, so for a kinematic body
                // it already holds the target and the trigger goes there too.
                n->sensor.object->setWorldTransform(pose);
                Bt().world.updateSingleAabb(n->sensor.object.get());
            }
        }
        // Zero substeps makes Bullet take one step of exactly dt instead of gathering time and
        // splitting it; the engine's own clock does the dividing.
        if (bullet)
            bullet->world.stepSimulation(dt, 0, dt);
        for (auto& n : nodes) {
            btRigidBody* rigid = n->Rigid();
            // A sleeping body has not moved, so its transform is left alone. A kinematic one was
            // written in PushKinematic.
            if (!rigid || !n->Dynamic() || !rigid->isActive())
                continue;
            const btTransform& pose = rigid->getWorldTransform();
            Show(*n, FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        }
        RecordContacts();
    }

    void PushKinematic(Node& n, float dt) {
        btRigidBody* rigid = n.Rigid();
        // With no target the body stands still. Its velocity is cleared once, in the first such
        // step, and then left alone.
        if (!n.movePosition && !n.moveRotation) {
            if (n.kinematicMoved) {
                rigid->setLinearVelocity(btVector3(0, 0, 0));
                rigid->setAngularVelocity(btVector3(0, 0, 0));
                n.kinematicMoved = false;
            }
            return;
        }
        Vec3 from = n.previousPosition;
        Quat fromRot = n.previousRotation;
        Vec3 to = n.movePosition.value_or(from);
        Quat toRot = glm::normalize(n.moveRotation.value_or(fromRot));
        // Targets serve one step. Game code that wants steady motion has to ask again before the
        // next one.
        n.movePosition.reset();
        n.moveRotation.reset();
        // The speed that covers the way in one step: 0.1 units in 0.02 s is 5 units per second. It
        // lets contacts feel the motion instead of a jump.
        rigid->setLinearVelocity(ToBt((to - from) / dt));
        Quat delta = toRot * glm::inverse(fromRot);
        // A quaternion and its negative are the same rotation; the one with positive w turns the
        // shorter way.
        if (delta.w < 0)
            delta = -delta;
        // The scalar part is the cosine of half the angle. A quarter turn has w of about 0.707, so
        // the angle is 1.57 radians, or about 78.5 radians per second over 0.02 s. The clamp keeps
        // a rounding overshoot above 1 from giving NaN.
        float angle = 2 * std::acos(std::clamp(delta.w, -1.0f, 1.0f));
        Vec3 axis(delta.x, delta.y, delta.z);
        float len = glm::length(axis);
        // Without a turn the axis has no length, and dividing by it would give NaN, so the spin is
        // set to zero.
        rigid->setAngularVelocity(len > 1e-6f ? ToBt(axis / len * (angle / dt)) : btVector3(0, 0, 0));
        SetPose(n, to, toRot);
        // Bullet reads a kinematic body's velocity off its last two placements each step.
        rigid->setInterpolationWorldTransform(btTransform(ToBt(fromRot), ToBt(from)));
        // SetPose has just set these to the target; they go back to where the step began.
        n.previousPosition = from;
        n.previousRotation = fromRot;
        Show(n, to, toRot);
        n.kinematicMoved = true;
    }

    // ---- contacts
    // --------------------------------------------------------------------------------------------
    static std::uint64_t Key(ObjectId a, ObjectId b) {
        // Slots 3 and 7 give 3 * 2^32 + 7. The order counts, so the lower slot has to come first,
        // or one pair would have two keys.
        return (static_cast<std::uint64_t>(a.slot) << 32) | b.slot;
    }

    static Vec3 BodyVelocity(const Node* n) { return n && n->body ? n->velocityBefore : Vec3(0); }

    // The place of a touching pair in this step's list, added on first sight.
    std::size_t PairIndex(Collider* first, Collider* second, bool swapped, const Part* partA,
                          const Part* partB) {
        const std::size_t index = scratchIndex.FindOrAdd(Key(first->Id(), second->Id()), scratch.size());
        // FindOrAdd was offered the next free place. Getting it back means the pair is new; a
        // smaller index is the record of a pair already met, perhaps through another manifold.
        if (index == scratch.size()) {
            PairRecord pair;
            pair.a = first->Id();
            pair.b = second->Id();
            pair.trigger = first->isTrigger || second->isTrigger;
            Vec3 va = BodyVelocity(partA->node), vb = BodyVelocity(partB->node);
            // The parts come in the manifold's order and the pair in slot order. When the two
            // differ, the subtraction turns round so that the result is still a's velocity minus
            // b's.
            pair.relativeVelocity = swapped ? vb - va : va - vb;
            scratch.push_back(pair);
        }
        return index;
    }

    void RecordContacts() {
        scratch.clear();
        scratchIndex.Reset(current.size() + 16);
        const int manifolds = bullet ? bullet->dispatcher.getNumManifolds() : 0;
        for (int m = 0; m < manifolds; ++m) {
            btPersistentManifold* manifold = bullet->dispatcher.getManifoldByIndexInternal(m);
            const int count = manifold->getNumContacts();
            // Bullet keeps a manifold while two boxes overlap, even with no contact points in it.
            // Such a pair is near but not touching.
            if (count == 0)
                continue;
            auto* partA = static_cast<Part*>(manifold->getBody0()->getUserPointer());
            auto* partB = static_cast<Part*>(manifold->getBody1()->getUserPointer());
            if (!partA || !partB)
                continue;
            // Without a compound on either side every point of a manifold is the same pair: look it up once.
            const bool perPoint = partA->compound || partB->compound;
            // Neighbouring points often belong to the same pair. Remembering the last two
            // colliders saves the table lookup until one of them changes.
            std::size_t index = 0;
            Collider *lastA = nullptr, *lastB = nullptr;
            for (int i = 0; i < count; ++i) {
                btManifoldPoint& p = manifold->getContactPoint(i);
                Collider* ca = perPoint || !lastA ? partA->At(p.m_index0) : lastA;
                Collider* cb = perPoint || !lastB ? partB->At(p.m_index1) : lastB;
                if (!ca || !cb)
                    continue;
                // ContactAdded runs when Bullet stores a point, yet a point can last for many
                // steps. Refreshing it here lets a changed material or sliding speed count in the
                // next step.
                RefreshFriction(p, ca, cb, manifold);
                const bool swap = cb->Id().slot < ca->Id().slot;
                if (ca != lastA || cb != lastB) {
                    index = PairIndex(swap ? cb : ca, swap ? ca : cb, swap, partA, partB);
                    lastA = ca;
                    lastB = cb;
                }
                PairRecord& pair = scratch[index];
                if (pair.pointCount < MaxPointsPerPair) {
                    ContactPoint& cp = pair.points[static_cast<std::size_t>(pair.pointCount++)];
                    // Halfway between the two surfaces, which may lie slightly apart or overlap.
                    cp.point = FromBt((p.m_positionWorldOnA + p.m_positionWorldOnB) * 0.5f);
                    Vec3 normal = FromBt(p.m_normalWorldOnB); // from B towards A
                    // Bullet's normal points from its second object towards its first. Turned when
                    // the pair was swapped, it points from b towards a in all records.
                    cp.normal = swap ? -normal : normal;
                    cp.separation = p.getDistance();
                }
            }
        }
        // A pair seen again stays; one seen first begins; one not seen any more ends.
        for (PairRecord& pair : current)
            pair.seen = false;
        for (const PairRecord& pair : scratch) {
            // The index still describes the previous step here, so a pair found in it is a
            // continuing contact and one not found has just begun.
            const std::size_t* at = currentIndex.Find(Key(pair.a, pair.b));
            if (at)
                current[*at].seen = true;
            events.push_back({at ? EventKind::Stay : EventKind::Begin, pair});
        }
        // An ended pair has no points in this step, so its event carries the record of the last
        // step in which it touched.
        for (const PairRecord& pair : current)
            if (!pair.seen)
                events.push_back({EventKind::End, pair});
        // This step's pairs become the ones to compare with next time; the old list keeps its
        // memory and is cleared and refilled in the next step.
        std::swap(current, scratch);
        currentIndex.Swap(scratchIndex);
    }

    static const PhysicsMaterial& MaterialOf(const Collider* c) {
        return c && c->material ? *c->material : g_defaultMaterial;
    }

    // Static friction while the two surfaces rest against each other, dynamic once they slide. The
    // sliding speed is only worked out when one of the materials tells the two apart.
    static void CombineMaterials(btManifoldPoint& p, const Collider* ca, const Collider* cb,
                                 const btCollisionObject* a, const btCollisionObject* b) {
        const PhysicsMaterial& ma = MaterialOf(ca);
        const PhysicsMaterial& mb = MaterialOf(cb);
        const bool distinct =
            ma.staticFriction != ma.dynamicFriction || mb.staticFriction != mb.dynamicFriction;
        // With static 0.6 and dynamic 0.4 against the default material, averaged, a resting
        // contact gets 0.6 and a sliding one 0.5.
        const bool resting = distinct && SlidingSpeed(p, a, b) < StaticFrictionSpeed;
        p.m_combinedFriction =
            PhysicsMaterial::Combine(resting ? ma.staticFriction : ma.dynamicFriction, ma.frictionCombine,
                                     resting ? mb.staticFriction : mb.dynamicFriction, mb.frictionCombine);
        p.m_combinedRestitution =
            PhysicsMaterial::Combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
    }

    // Compares the two surfaces at the contact point, spin included, so a rolling ball counts as
    // resting although its centre moves. An object that is not a rigid body counts as standing
    // still.
    static float SlidingSpeed(const btManifoldPoint& p, const btCollisionObject* a,
                              const btCollisionObject* b) {
        auto velocityAt = [](const btCollisionObject* o, const btVector3& at) {
            const btRigidBody* r = btRigidBody::upcast(o);
            return r ? r->getVelocityInLocalPoint(at - r->getCenterOfMassPosition()) : btVector3(0, 0, 0);
        };
        btVector3 rel = velocityAt(a, p.m_positionWorldOnA) - velocityAt(b, p.m_positionWorldOnB);
        // Takes away the part of the motion along the normal. A relative velocity of (3, -4, 0) on
        // a floor with normal (0, 1, 0) leaves (3, 0, 0), a sliding speed of 3.
        btVector3 tangential = rel - p.m_normalWorldOnB * rel.dot(p.m_normalWorldOnB);
        return tangential.length();
    }

    static void RefreshFriction(btManifoldPoint& p, Collider* ca, Collider* cb, btPersistentManifold* m) {
        CombineMaterials(p, ca, cb, m->getBody0(), m->getBody1());
    }

    // Gives a point its friction and bounce as Bullet stores it, which is before the solver uses
    // it. RecordContacts alone would come one step too late, and the first impact would miss its
    // bounce.
    static bool ContactAdded(btManifoldPoint& p, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) {
        auto* a = static_cast<Part*>(w0->getCollisionObject()->getUserPointer());
        auto* b = static_cast<Part*>(w1->getCollisionObject()->getUserPointer());
        if (!a || !b)
            return false;
        CombineMaterials(p, a->At(index0), b->At(index1), w0->getCollisionObject(), w1->getCollisionObject());
        return false;
    }

    // Ends every recorded pair of a leaving collider: pending calls first, then the other side's end.
    void EndPairsOf(ObjectId id) {
        if (delivering == 0)
            Deliver(); // what was recorded before comes first
        std::vector<PairRecord> ended;
        for (std::size_t i = 0; i < current.size();) {
            // The index does not advance after a removal, because the record moved into the hole
            // has not been looked at yet.
            if (current[i].a != id && current[i].b != id) {
                ++i;
                continue;
            }
            // Swap the last pair into the hole, so a scene of many bodies unloads in linear time.
            ended.push_back(current[i]);
            currentIndex.Erase(Key(current[i].a, current[i].b));
            // When the removed record is itself the last one, nothing is moved; setting its key
            // again would bring back the entry just erased.
            if (i + 1 != current.size()) {
                current[i] = current.back();
                currentIndex.Set(Key(current[i].a, current[i].b), i);
            }
            current.pop_back();
        }
        if (delivering > 0) {
            // Inside a contact call: the ends wait their turn behind the calls already queued.
            for (const PairRecord& pair : ended)
                events.push_back({EventKind::End, pair, id});
            return;
        }
        // Raised so that a collider removed inside one of these calls queues its ends instead of
        // nesting further. Those wait in the queue for the next Deliver. The ended pairs sit in a
        // local list, out of reach of changes to the current one.
        ++delivering;
        for (const PairRecord& pair : ended)
            DeliverOne({EventKind::End, pair, id});
        --delivering;
    }

    // ---- delivery
    // --------------------------------------------------------------------------------------------
    void Deliver() {
        ++delivering;
        while (delivered < events.size()) {
            // A copy is needed: an event queued during the call can make the list grow and move,
            // and a reference into it would dangle.
            const ContactEvent event = events[delivered++]; // a call may queue more
            DeliverOne(event);
        }
        // The queue is cleared at the outermost level, once its last event is out, so indexes stay
        // valid while calls are still running.
        if (--delivering == 0) {
            events.clear();
            delivered = 0;
        }
    }

    static Collider* Resolve(ObjectId id) { return static_cast<Collider*>(Object::Resolve(id)); }

    // An object that is inactive or about to be destroyed gets no calls, even if its contact was
    // recorded while it was still active.
    static bool Receives(const Collider* c) {
        return c && c->Owner() && c->Owner()->ActiveInHierarchy() && !c->Owner()->IsDestroyPending();
    }

    // The components that hear about one collider's contacts: its object's, then its body's object's.
    // The engine's own components that never answer a contact: a side made only of them is skipped
    // before a contact record is built (most of a busy level: ground, walls, props).
    static bool Quiet(const Component& c) {
        static const std::type_info* const quiet[] = {&typeid(Transform),       &typeid(Body),
                                                      &typeid(BoxCollider),     &typeid(SphereCollider),
                                                      &typeid(CapsuleCollider), &typeid(CylinderCollider),
                                                      &typeid(MeshCollider),    &typeid(MeshView)};
        // By address: each of these types has one type record in the program, and a miss only costs the
        // calls (type_info's own comparison falls back to comparing names, on every miss).
        const std::type_info* type = &typeid(c);
        for (const std::type_info* q : quiet)
            if (type == q)
                return true;
        return false;
    }

    // The collider's object, and its body's object when that is another one.
    static std::array<SceneObject*, 2> ReceiverObjects(const Collider* c) {
        // The first entry is the collider's own object. The second stays nullptr for a static
        // collider or a body on that same object, so no component is called twice.
        std::array<SceneObject*, 2> objects{c->Owner(), nullptr};
        if (Body* b = c->_node ? c->_node->body : nullptr; b && b->Owner() != c->Owner())
            objects[1] = b->Owner();
        return objects;
    }

    static bool AnyListener(Collider* c) {
        for (SceneObject* o : ReceiverObjects(c))
            if (o)
                for (const auto& component : o->Components())
                    if (!Quiet(*component) && component->IsActiveAndEnabled())
                        return true;
        return false;
    }

    template <class F> static void ForEachReceiver(Collider* c, F&& call) {
        for (SceneObject* o : ReceiverObjects(c)) {
            if (!o)
                continue;
            const auto& list = o->Components();
            for (std::size_t i = 0; i < list.size(); ++i) // by index: a call may add components
                if (Component* component = list[i].get(); component->IsActiveAndEnabled())
                    call(component);
        }
    }

    // The side of a leaving collider (event.leaving) hears nothing.
    void DeliverOne(const ContactEvent& event) {
        const ObjectId leaving = event.leaving;
        Collider* a = Resolve(event.pair.a);
        Collider* b = Resolve(event.pair.b);
        // Events can wait through other calls that destroy objects. If one of the two colliders is
        // gone, neither side is told.
        if (!a || !b)
            return;
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? a : b;
            Collider* other = side == 0 ? b : a;
            // A begin or stay needs the other side to be active too. An end goes out even when the
            // other side is inactive or being destroyed, since that may be the very reason for it.
            if (self->Id() == leaving || !Receives(self) ||
                (event.kind != EventKind::End && !Receives(other)) || !AnyListener(self))
                continue;
            if (event.pair.trigger) {
                static constexpr void (*calls[])(Component*, Component*) = {&ComponentEvents::TriggerEnter,
                                                                            &ComponentEvents::TriggerStay,
                                                                            &ComponentEvents::TriggerExit};
                ForEachReceiver(self, [&](Component* c) {
                    if (Resolve(other->Id()))
                        calls[static_cast<int>(event.kind)](c, other);
                });
                continue;
            }
            // One contact record per nesting level of calls, reused, so a busy step allocates nothing.
            if (contacts.size() < static_cast<std::size_t>(delivering + 1))
                contacts.resize(static_cast<std::size_t>(delivering + 1));
            Contact& contact = contacts[static_cast<std::size_t>(delivering)];
            contact.other = other->Owner();
            contact.otherTag = other->Owner()->Tag();
            contact.otherCollider = other;
            contact.otherBody = other->_node ? other->_node->body : nullptr;
            contact.thisCollider = self;
            // Each side sees the motion from its own view: its own velocity minus the other's. The
            // record holds this for a, so b gets the opposite sign.
            contact.relativeVelocity = side == 0 ? event.pair.relativeVelocity : -event.pair.relativeVelocity;
            contact.points.clear();
            for (int i = 0; i < event.pair.pointCount; ++i) {
                ContactPoint p = event.pair.points[static_cast<std::size_t>(i)];
                // The recorded normal points from b towards a. Turned for the second side, it
                // points in both calls from the other collider towards the receiver's own.
                if (side == 1)
                    p.normal = -p.normal;
                contact.points.push_back(p);
            }
            static constexpr void (*calls[])(Component*, const Contact&) = {
                &ComponentEvents::ContactBegin, &ComponentEvents::ContactStay, &ComponentEvents::ContactEnd};
            ForEachReceiver(self, [&](Component* c) { calls[static_cast<int>(event.kind)](c, contact); });
        }
    }

    // ---- interpolation
    // -------------------------------------------------------------------------------------
    void Interpolate(float fraction) {
        Sync(); // placements written since the last step are taken first, or drawing would overwrite them
        for (auto& n : nodes) {
            btRigidBody* rigid = n->Rigid();
            if (!rigid || !n->Dynamic() || !n->body->interpolate || !rigid->isActive())
                continue;
            const btTransform& pose = rigid->getWorldTransform();
            // A fraction of 0 gives the previous placement and 1 the latest: from x = 1 to x = 2
            // at 0.25 the body is drawn at 1.25. Bullet's own pose is not touched, so drawing has
            // no effect on the simulation.
            Vec3 p = glm::mix(n->previousPosition, FromBt(pose.getOrigin()), fraction);
            Quat q = glm::slerp(n->previousRotation, FromBt(pose.getRotation()), fraction);
            Show(*n, p, q);
        }
    }
};

void Node::PlacementChanged(Transform&) {
    // Ignores the echo of the world's own write in Show. Other nodes that report during that
    // write, such as a body parented below, are still marked and so carried along.
    if (world->showing != this)
        world->MarkDirty(this);
}

} // namespace engine::physics3d

namespace engine::physics3d {

namespace {

bool LayerAllowed(const Collider* c, int layerMask) {
    // Layer 3 passes if bit 3, value 8, is set in the mask. A layer outside 0 to 31 has no bit and
    // passes whatever the mask is.
    int layer = c->Owner()->Layer();
    return layer < 0 || layer > 31 || (layerMask & (1 << layer)) != 0;
}

bool PartAllowed(const btCollisionObject* object, QueryTriggers triggers) {
    auto* part = static_cast<const Part*>(object->getUserPointer());
    return part && (!part->sensor || triggers == QueryTriggers::Collide);
}

Collider* QueryCollider(const btCollisionObject* object, int childIndex) {
    auto* part = static_cast<const Part*>(object->getUserPointer());
    return part ? part->At(childIndex) : nullptr;
}

RaycastHit MakeHit(Collider* c, const Vec3& point, const Vec3& normal, float distance) {
    RaycastHit hit;
    hit.collider = c;
    hit.body = c->AttachedBody();
    hit.point = point;
    // A normal too short to have a direction cannot be normalized, so straight up is reported
    // instead.
    hit.normal = glm::length(normal) > 1e-6f ? glm::normalize(normal) : Vec3(0, 1, 0);
    hit.distance = distance;
    return hit;
}

// Keeps the nearest hit per collider, and only colliders on the mask's layers.
void AddHit(std::vector<RaycastHit>& hits, const RaycastHit& hit, int layerMask) {
    if (!hit.collider || !LayerAllowed(hit.collider, layerMask))
        return;
    // Bullet can report one collider several times, for instance for several triangles of a mesh.
    // Just its nearest hit is kept.
    for (RaycastHit& h : hits)
        if (h.collider == hit.collider) {
            if (hit.distance < h.distance)
                h = hit;
            return;
        }
    hits.push_back(hit);
}

void Finish(std::vector<RaycastHit>& hits, bool all) {
    // Bullet reports hits in no useful order, and even a search for the nearest one can leave
    // several, each added before a closer one was found. Sorting brings the nearest to the front.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    if (!all && hits.size() > 1)
        hits.resize(1);
}

// What ray and sweep queries share: the trigger and layer filters and the hits kept.
template <class Callback> struct HitCollector : Callback {
    float length = 0;
    int layerMask = -1;
    QueryTriggers triggers = QueryTriggers::Ignore;
    bool all = false;
    std::vector<RaycastHit> hits;

    // Replaces Bullet's own group test. Layers are checked later, hit by hit, because one compound
    // can hold colliders from objects on different layers.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return PartAllowed(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
    }
    // Returns the fraction beyond which later hits are not wanted.
    btScalar Record(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info,
                    float fraction, const btVector3& point, btVector3 normal, bool normalInWorldSpace) {
        // For a hit on a compound, Bullet puts the child number into the triangle index, which At
        // then turns into the collider.
        Collider* c = QueryCollider(object, info ? info->m_triangleIndex : -1);
        // A hit on an excluded layer leaves the fraction unchanged, so the search goes on and can
        // find what lies behind it.
        if (!c || !LayerAllowed(c, layerMask))
            return this->m_closestHitFraction;
        // A normal given in the object's own axes is turned into world axes.
        if (!normalInWorldSpace)
            normal = object->getWorldTransform().getBasis() * normal;
        // The fraction runs from 0 at the start to 1 at the end, so 0.25 of a 40-unit ray is a
        // distance of 10.
        AddHit(hits, MakeHit(c, FromBt(point), FromBt(normal), fraction * length), layerMask);
        // Lowering the fraction lets Bullet skip whatever lies farther away. When all hits are
        // wanted it stays as it was, so nothing is cut off.
        if (!all)
            this->m_closestHitFraction = fraction;
        return this->m_closestHitFraction;
    }
};

struct RayCollector : HitCollector<btCollisionWorld::RayResultCallback> {
    btVector3 from, to;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction <= 1e-6f) // a ray that starts inside a shape does not hit it
            return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        return Record(r.m_collisionObject, r.m_localShapeInfo, r.m_hitFraction,
                      from.lerp(to, r.m_hitFraction), r.m_hitNormalLocal, normalInWorldSpace);
    }
};

struct SweepCollector : HitCollector<btCollisionWorld::ConvexResultCallback> {
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Despite its name, the hit point of a Bullet sweep is in world space, so it is passed on
        // without a transform.
        return Record(r.m_hitCollisionObject, r.m_localShapeInfo, r.m_hitFraction, r.m_hitPointLocal,
                      r.m_hitNormalLocal, normalInWorldSpace);
    }
};

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    int layerMask;
    QueryTriggers triggers;
    const btCollisionObject* probe;
    std::vector<Collider*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return PartAllowed(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
    }
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points where the surfaces are still a little apart. Only those that
        // touch or overlap count.
        if (p.getDistance() > 0)
            return 0;
        // The probe can be on either side of the pair, so it is recognised by address and the
        // collider is taken from the other side.
        const bool firstIsProbe = w0->getCollisionObject() == probe;
        Collider* c = firstIsProbe ? QueryCollider(w1->getCollisionObject(), index1)
                                   : QueryCollider(w0->getCollisionObject(), index0);
        // One collider can give several points, so it is looked for in the list before it is
        // added.
        if (c && LayerAllowed(c, layerMask) && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
        return 0;
    }
};

} // namespace

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    Shutdown();
}

// The hooks capture this world and Bullet's callback is global, so Shutdown has to undo both
// before the object goes away; the destructor calls it.
void PhysicsWorld::Init() {
    g_current = this;
    gContactAddedCallback = &Impl::ContactAdded;
    World& world = World::Get();
    _impl->hooks.push_back(world.AddHook(FramePhase::PhysicsStep, [this] { Step(Time::FixedDeltaTime()); }));
    // Contacts are delivered before the blending, so the calls find moving bodies where the step
    // left them and not at a drawn place in between.
    _impl->hooks.push_back(world.AddHook(FramePhase::AfterPhysics, [this] {
        DeliverContacts();
        Interpolate(World::Get().PhysicsStepFraction());
    }));
}

void PhysicsWorld::Shutdown() {
    // Makes a second call harmless, as when the destructor follows an explicit Shutdown, and keeps
    // a world that is not current from removing the other's callback.
    if (g_current != this)
        return;
    for (int id : _impl->hooks)
        World::Get().RemoveHook(id);
    _impl->hooks.clear();
    // Done while Bullet still exists, because DestroyNode takes the objects out of its world.
    // Queued events and touching pairs are then dropped without calls.
    while (!_impl->nodes.empty())
        _impl->DestroyNode(_impl->nodes.back().get());
    _impl->pending.clear();
    _impl->events.clear();
    _impl->current.clear();
    _impl->currentIndex.Clear();
    gContactAddedCallback = nullptr;
    g_current = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
    return g_current;
}

void PhysicsWorld::Step(float seconds) {
    _impl->Step(seconds);
}

void PhysicsWorld::DeliverContacts() {
    _impl->Deliver();
}

void PhysicsWorld::Interpolate(float fraction) {
    _impl->Interpolate(fraction);
}

Vec3 PhysicsWorld::Gravity() const {
    return _impl->gravity;
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    _impl->gravity = g;
    if (_impl->bullet)
        _impl->bullet->world.setGravity(ToBt(g));
    // Bullet passes new gravity on to awake bodies alone. The loop reaches the sleeping ones too
    // and wakes them, so that a body at rest starts to fall the new way.
    for (auto& n : _impl->nodes)
        if (btRigidBody* r = n->Rigid(); r && n->Dynamic() && n->body->useGravity) {
            r->setGravity(ToBt(g));
            r->activate(true);
        }
}

std::vector<RaycastHit> PhysicsWorld::Ray(const Vec3& origin, const Vec3& direction, float maxDistance,
                                          int layerMask, QueryTriggers triggers, bool all) {
    float len = glm::length(direction);
    // A direction without length has no line to follow. The test on the distance is written so
    // that NaN is turned away along with zero and negative values.
    if (len < 1e-9f || !(maxDistance > 0))
        return {};
    // Brings in colliders and transforms changed since the last step, so a query made right after
    // a move sees the new place.
    _impl->Sync();
    if (!_impl->bullet) // no collider has been made yet
        return {};
    maxDistance = std::min(maxDistance, 1e6f);
    RayCollector cb;
    cb.from = ToBt(origin);
    // The direction need not have unit length: (0, 0, 2) with a distance of 10 ends 10 units away.
    // The end point and the length use the same limited distance, so fractions turn into true
    // distances.
    cb.to = ToBt(origin + direction / len * maxDistance);
    cb.length = maxDistance;
    cb.layerMask = layerMask;
    cb.triggers = triggers;
    cb.all = all;
    _impl->bullet->world.rayTest(cb.from, cb.to, cb);
    Finish(cb.hits, all);
    // The list is a member of a local object, which is not moved on return by itself, so the move
    // is spelled out to avoid a copy.
    return std::move(cb.hits);
}

std::vector<RaycastHit> PhysicsWorld::SphereSweep(const Vec3& origin, float radius, const Vec3& direction,
                                                  float maxDistance, int layerMask, QueryTriggers triggers,
                                                  bool all) {
    float len = glm::length(direction);
    if (len < 1e-9f || !(maxDistance > 0) || !(radius > 0))
        return {};
    _impl->Sync();
    if (!_impl->bullet) // no collider has been made yet
        return {};
    maxDistance = std::min(maxDistance, 1e6f);
    btSphereShape sphere(radius);
    SweepCollector cb;
    // Hit distances measure the travel of the sphere's centre. A sphere of radius 0.5 moving
    // towards a wall 10 units away is stopped at about 9.5.
    cb.length = maxDistance;
    cb.layerMask = layerMask;
    cb.triggers = triggers;
    cb.all = all;
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + direction / len * maxDistance));
    _impl->bullet->world.convexSweepTest(&sphere, from, to, cb);
    Finish(cb.hits, all);
    return std::move(cb.hits);
}

std::vector<Collider*> PhysicsWorld::Overlap(bool box, const Vec3& center, const Vec3& size,
                                             const Quat& rotation, int layerMask, QueryTriggers triggers) {
    _impl->Sync();
    if (!_impl->bullet)
        return {};
    // For a box the size holds half extents; for a sphere just its x counts, as the radius. The
    // lower bounds let a zero size act as a very small probe.
    std::unique_ptr<btCollisionShape> shape;
    if (box)
        shape = std::make_unique<btBoxShape>(ToBt(glm::max(glm::abs(size), Vec3(1e-4f))));
    else
        shape = std::make_unique<btSphereShape>(std::max(size.x, 1e-4f));
    // The probe is not added to the world, so other queries and steps do not meet it. The shape is
    // declared first and therefore outlives it.
    btCollisionObject probe;
    probe.setCollisionShape(shape.get());
    probe.setWorldTransform(btTransform(ToBt(rotation), ToBt(center)));
    OverlapCollector cb;
    cb.layerMask = layerMask;
    cb.triggers = triggers;
    cb.probe = &probe;
    _impl->bullet->world.contactTest(&probe, cb);
    return std::move(cb.found);
}

// ---- components
// ---------------------------------------------------------------------------------------------

void PhysicsWorld::AddBody(Body& body) {
    Impl& w = *_impl;
    if (body._node)
        return;
    // The first body with a node keeps the object. The extra one stays without a node, and its
    // calls then return neutral values or do nothing.
    for (Body* other : body.Owner()->GetComponents<Body>())
        if (other != &body && other->_node) {
            Log::Warning("A second Body on " + body.Owner()->Path() + " is ignored; an object has one body.");
            return;
        }
    Transform* t = body.GetTransform();
    // Colliders on this object that were static leave their node before the body watches the transform.
    if (auto* old = dynamic_cast<Node*>(t->GetWatcher()); old && !old->body) {
        // Detach edits the lists being read and destroys the static node with its last collider,
        // so the colliders are copied out first and the old node is not used again.
        std::vector<Collider*> moved;
        for (Part* part : {&old->solid, &old->sensor})
            moved.insert(moved.end(), part->colliders.begin(), part->colliders.end());
        for (Collider* c : moved) {
            w.Detach(*c);
            w.pending.push_back(c);
        }
    }
    Node* node = w.MakeNode(&body, t);
    body._node = node;
    // Makes the next Sync build a rigid body even if no collider joins it.
    w.Reshape(node->solid);
    // Colliders further down may belong to static nodes or to a body higher up. Those that now
    // find this body nearest are queued for it, which works because the body got its node above.
    for (Collider* c : body.Owner()->GetComponentsInChildren<Collider>())
        if (c->_node && c->_node != node && Impl::NearestBody(*c) == &body) {
            w.Detach(*c);
            w.pending.push_back(c);
        }
}

void PhysicsWorld::RemoveBody(Body& body) {
    Impl& w = *_impl;
    Node* node = body._node;
    if (!node)
        return;
    // A copy, because each Detach removes an entry from the lists it is taken from.
    std::vector<Collider*> colliders;
    for (Part* part : {&node->solid, &node->sensor})
        colliders.insert(colliders.end(), part->colliders.begin(), part->colliders.end());
    body._node = nullptr; // the colliders look for another body from here on
    for (Collider* c : colliders) {
        w.Detach(*c);
        // Enabled colliders are queued for the next Sync, where they join a body further up or
        // become static. Disabled ones are left without a node.
        if (c->IsActiveAndEnabled())
            w.pending.push_back(c);
    }
    // Detach does not destroy a body's node, so it has to be done here.
    w.DestroyNode(node);
}

// The node is chosen at the next Sync, so bodies added or removed until then are taken into
// account.
void PhysicsWorld::AddCollider(Collider& c) {
    if (!c._node)
        _impl->pending.push_back(&c);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    // A collider can leave while it is still waiting or after it was attached; both places are
    // cleared.
    auto& p = _impl->pending;
    p.erase(std::remove_if(p.begin(), p.end(), [&c](const Ref<Collider>& r) { return r.Get() == &c; }),
            p.end());
    _impl->Detach(c);
}

void PhysicsWorld::ColliderShapeChanged(Collider& c) {
    // A collider that has no node yet needs nothing, since its shape will be made from the values
    // current at that time.
    if (Node* n = c._node)
        _impl->Reshape(c.isTrigger ? n->sensor : n->solid);
}

Bounds PhysicsWorld::ColliderBounds(const Collider& c) {
    Node* n = c._node;
    if (!n || n->solid.dirty || n->sensor.dirty || !_impl->pending.empty())
        _impl->Sync();
    // Read again because Sync may have given the collider a node or moved it to another one.
    n = c._node;
    if (!n)
        return {};
    Part& part = c.isTrigger ? n->sensor : n->solid;
    if (!part.object || c._child < 0)
        return {};
    btTransform pose = part.object->getWorldTransform();
    const btCollisionShape* shape = part.shape.get();
    if (part.compound) {
        // A compound's child is placed relative to its object, so the two transforms are joined
        // and the child's own shape is measured. A lone shape uses the object's pose directly.
        pose = pose * part.childLocal[static_cast<std::size_t>(c._child)];
        shape = part.childShapes[static_cast<std::size_t>(c._child)].get();
    }
    btVector3 lo, hi;
    shape->getAabb(pose, lo, hi);
    return Bounds::FromMinMax(FromBt(lo), FromBt(hi));
}

Body* PhysicsWorld::BodyOf(const Collider& c) const {
    if (!c._node && !_impl->pending.empty())
        _impl->Sync(); // a collider enabled since the last step finds its body now
    return c._node ? c._node->body : nullptr;
}

namespace {
// The body calls below get their rigid body here, which builds it if needed. A body created this
// frame can therefore be pushed or asked at once.
btRigidBody* RigidOf(PhysicsWorld::Impl& w, const Body& b) {
    return w.RigidOf(b);
}
} // namespace

Vec3 PhysicsWorld::Velocity(const Body& b) const {
    btRigidBody* r = RigidOf(*_impl, b);
    return r ? FromBt(r->getLinearVelocity()) : Vec3(0);
}

void PhysicsWorld::SetVelocity(Body& b, const Vec3& v) {
    if (btRigidBody* r = RigidOf(*_impl, b); r && !b.isKinematic) {
        // The factor is 0 on frozen axes: (3, 4, 0) with y frozen becomes (3, 0, 0). Waking the
        // body matters too, since a sleeping one is not moved.
        r->setLinearVelocity(ToBt(v) * r->getLinearFactor());
        r->activate(true);
    }
}

Vec3 PhysicsWorld::AngularVelocity(const Body& b) const {
    btRigidBody* r = RigidOf(*_impl, b);
    return r ? FromBt(r->getAngularVelocity()) : Vec3(0);
}

void PhysicsWorld::SetAngularVelocity(Body& b, const Vec3& w) {
    if (btRigidBody* r = RigidOf(*_impl, b); r && !b.isKinematic) {
        r->setAngularVelocity(ToBt(w) * r->getAngularFactor());
        r->activate(true);
    }
}

void PhysicsWorld::AddForce(Body& b, const Vec3& force, ForceMode mode, const Vec3* worldPoint) {
    btRigidBody* r = RigidOf(*_impl, b);
    if (!r || b.isKinematic)
        return;
    const float mass = std::max(b.mass, 1e-6f);
    btVector3 f = ToBt(force);
    // Bullet expects the offset from the centre of mass, not a world position. Without a point the
    // push goes through the centre and causes no spin.
    btVector3 rel = worldPoint ? ToBt(*worldPoint) - r->getCenterOfMassPosition() : btVector3(0, 0, 0);
    // With mass 2, value 10 and a 0.02 s step, Force adds 0.1 to the speed during the next step
    // and Acceleration 0.2; Impulse adds 5 at once and VelocityChange 10. Multiplying by the mass
    // cancels Bullet's division by it.
    switch (mode) {
    case ForceMode::Force:
        worldPoint ? r->applyForce(f, rel) : r->applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        worldPoint ? r->applyForce(f * mass, rel) : r->applyCentralForce(f * mass);
        break;
    case ForceMode::Impulse:
        worldPoint ? r->applyImpulse(f, rel) : r->applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        worldPoint ? r->applyImpulse(f * mass, rel) : r->applyCentralImpulse(f * mass);
        break;
    }
    r->activate(true);
}

void PhysicsWorld::AddTorque(Body& b, const Vec3& torque, ForceMode mode) {
    btRigidBody* r = RigidOf(*_impl, b);
    if (!r || b.isKinematic)
        return;
    btVector3 t = ToBt(torque);
    // Acceleration and velocity change ignore the mass: scale by the inertia they would meet.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // Bullet stores the inverse tensor, so inverting it gives the inertia. With 0.5 about an
        // axis, a wanted change of 4 radians per second needs a torque impulse of 2. If the tensor
        // cannot be inverted, no torque is added.
        btMatrix3x3 inertia = r->getInvInertiaTensorWorld();
        btScalar det = inertia.determinant();
        t = std::fabs(det) > 1e-12f ? inertia.inverse() * t : btVector3(0, 0, 0);
    }
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        r->applyTorque(t);
    else
        r->applyTorqueImpulse(t);
    r->activate(true);
}

Vec3 PhysicsWorld::PointVelocity(const Body& b, const Vec3& worldPoint) const {
    btRigidBody* r = RigidOf(*_impl, b);
    // Adds the speed that comes from spin to the body's own. A body spinning at (0, 2, 0) adds (0,
    // 0, -2) at a point one unit along x from its centre.
    return r ? FromBt(r->getVelocityInLocalPoint(ToBt(worldPoint) - r->getCenterOfMassPosition())) : Vec3(0);
}

std::optional<std::pair<Vec3, Quat>> PhysicsWorld::Placement(const Body& b) const {
    btRigidBody* r = RigidOf(*_impl, b);
    if (!r)
        return std::nullopt;
    // This is the simulated pose, which for an interpolating body can be ahead of the placement
    // its transform shows.
    const btTransform& pose = r->getWorldTransform();
    return std::make_pair(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
}

void PhysicsWorld::Teleport(Body& b, const Vec3* position, const Quat* rotation) {
    btRigidBody* r = RigidOf(*_impl, b);
    if (!r)
        return;
    Node& n = *b._node;
    const btTransform& pose = r->getWorldTransform();
    // The pose is a reference into the body that SetPose overwrites, so both parts are copied
    // first. A null argument keeps that part of the placement.
    Vec3 p = position ? *position : FromBt(pose.getOrigin());
    Quat q = rotation ? glm::normalize(*rotation) : FromBt(pose.getRotation());
    _impl->SetPose(n, p, q);
    // Writing the transform through Show brings it up to date without marking the node, so the
    // next Sync does not move the body a second time.
    _impl->Show(n, p, q);
}

void PhysicsWorld::Move(Body& b, const Vec3* position, const Quat* rotation) {
    if (!b.isKinematic) {
        Teleport(b, position, rotation);
        return;
    }
    if (!RigidOf(*_impl, b))
        return;
    // Kept until PushKinematic uses it in the next step. Position and rotation are stored
    // separately, and a later call before that step replaces the earlier target.
    if (position)
        b._node->movePosition = *position;
    if (rotation)
        b._node->moveRotation = *rotation;
}

bool PhysicsWorld::IsSleeping(const Body& b) const {
    btRigidBody* r = RigidOf(*_impl, b);
    return r && r->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::SetSleeping(Body& b, bool sleeping) {
    btRigidBody* r = RigidOf(*_impl, b);
    if (!r || b.isKinematic)
        return;
    if (sleeping) {
        // Without this a body would take up its old motion again when something wakes it.
        r->setLinearVelocity(btVector3(0, 0, 0));
        r->setAngularVelocity(btVector3(0, 0, 0));
        r->setActivationState(ISLAND_SLEEPING);
    } else {
        r->activate(true);
    }
}

} // namespace engine::physics3d
