/*
 * Keeps local position, rotation and scale as the stored values and derives world values from the
 * chain of parents. Only the world matrix is cached: a write marks it stale down the subtree and
 * LocalToWorld rebuilds it on the next read, while Rotation and LossyScale walk the parents on
 * each call. World setters convert into the parent's space and go through the local setters, so
 * both routes notify the watcher alike. Reparenting and sibling moves also edit World's root lists
 * and scene order, so the two classes must stay in step.
 */
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {
Transform::~Transform() = default;

void Transform::MarkDirty() {
    // Stopping at a stale transform is enough because its descendants are stale too: a child
    // becomes current only through LocalToWorld, which first brings its parents up to date.
    if (_dirty)
        return;
    _dirty = true;
    OnPlacementChanged();
    if (_watcher)
        _watcher->PlacementChanged(*this);
    for (Transform* c : _children)
        c->MarkDirty();
}

void Transform::SetLocalPosition(const Vec3& p) {
    _localPosition = p;
    // MarkDirty would return at once if nobody had read the matrix since the last write, and the
    // watcher would not hear of this one.
    _dirty = false; // force propagation
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
    // A root's Rotation() returns this value as it is, so it is brought to unit length here.
    _localRotation = glm::normalize(q);
    _dirty = false;
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
    _localScale = s;
    _dirty = false;
    MarkDirty();
}

const Mat4& Transform::LocalToWorld() const {
    if (_dirty) {
        // Applied right to left: scale, then rotation, then translation, so the object's own scale
        // and rotation do not shift its position.
        Mat4 local = glm::translate(Mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                     glm::scale(Mat4(1.0f), _localScale);
        _localToWorld = _parent ? _parent->LocalToWorld() * local : local;
        _dirty = false;
    }
    return _localToWorld;
}

Mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

Vec3 Transform::Position() const {
    return Vec3(LocalToWorld()[3]);
}

void Transform::SetPosition(const Vec3& p) {
    if (_parent)
        SetLocalPosition(Vec3(glm::inverse(_parent->LocalToWorld()) * Vec4(p, 1.0f)));
    else
        SetLocalPosition(p);
}

Quat Transform::Rotation() const {
    return _parent ? glm::normalize(_parent->Rotation() * _localRotation) : _localRotation;
}

// World rotation is parent * local, so the local value is the parent's inverse times q.
void Transform::SetRotation(const Quat& q) {
    if (_parent)
        SetLocalRotation(glm::inverse(_parent->Rotation()) * q);
    else
        SetLocalRotation(q);
}

// Multiplies axis by axis and ignores rotations, so below a rotated parent with uneven scale it
// can differ from the scale contained in LocalToWorld.
Vec3 Transform::LossyScale() const {
    return _parent ? _parent->LossyScale() * _localScale : _localScale;
}

Vec3 Transform::Forward() const {
    return glm::normalize(Rotation() * Vec3(0, 0, 1));
}
Vec3 Transform::Right() const {
    return glm::normalize(Rotation() * Vec3(1, 0, 0));
}
Vec3 Transform::Up() const {
    return glm::normalize(Rotation() * Vec3(0, 1, 0));
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(LocalToWorld()) * Vec4(world, 1.0f));
}
Vec3 Transform::TransformDirection(const Vec3& local) const {
    return Rotation() * local;
}
Vec3 Transform::InverseTransformDirection(const Vec3& world) const {
    return glm::inverse(Rotation()) * world;
}
Vec3 Transform::TransformVector(const Vec3& local) const {
    return Vec3(LocalToWorld() * Vec4(local, 0.0f));
}

// Self turns delta by the rotation but does not scale it, so its length stays in world units. On
// an object turned 90 degrees about y, (0, 0, 2) moves it by (2, 0, 0).
void Transform::Translate(const Vec3& delta, Space space) {
    if (space == Space::Self)
        SetPosition(Position() + TransformDirection(delta));
    else
        SetPosition(Position() + delta);
}

void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
    // Multiplying r on the right turns about the object's own axes, on the left about the world's.
    Quat r = EulerToQuat(eulerDegrees);
    if (space == Space::Self)
        SetLocalRotation(_localRotation * r);
    else
        SetRotation(r * Rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    // A near-zero axis has no direction to normalize, so the call does nothing.
    if (glm::length(axis) < 1e-6f)
        return;
    Quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Swings the offset from the point, then turns the object by the same angle. Around the
    // origin, 90 degrees about y takes (0, 0, 2) to (2, 0, 0).
    SetPosition(point + r * (Position() - point));
    SetRotation(r * Rotation());
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
    Vec3 dir = worldTarget - Position();
    if (glm::length(dir) < 1e-6f)
        return;
    SetRotation(LookRotation(dir, worldUp));
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(_children.size()))
        return nullptr;
    return _children[static_cast<std::size_t>(index)];
}

// Takes the first child that matches each part and does not backtrack: with two children named "a"
// of which only the second has a "b", "a/b" gives nullptr. Empty parts are skipped, so "a//b"
// equals "a/b" and an empty path gives the transform itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty())
            continue;
        const Transform* next = nullptr;
        for (Transform* c : current->_children)
            if (c->Owner() && c->Owner()->Name() == part && !c->Owner()->IsDestroyPending()) {
                next = c;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    // A scene lists its roots as scene objects, so they are turned into transforms here to share
    // the search below.
    std::vector<Transform*> roots;
    if (_parent) {
        list = &_parent->_children;
    } else if (Owner() && Owner()->GetScene()) {
        for (SceneObject* r : Owner()->GetScene()->roots)
            roots.push_back(r->GetTransform());
        list = &roots;
    }
    if (!list)
        return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    if (_parent) {
        auto& list = _parent->_children;
        list.erase(std::find(list.begin(), list.end(), this));
        // Clamped after the removal, so index is the final position: in A, B, C, moving A to 1
        // gives B, A, C.
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, this);
    } else if (Owner() && Owner()->GetScene()) {
        auto& list = Owner()->GetScene()->roots;
        auto it = std::find(list.begin(), list.end(), Owner());
        if (it == list.end())
            return;
        list.erase(it);
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, Owner());
    }
    World::Get().RenumberSceneOrder();
}

void Transform::SetAsLastSibling() {
    // Larger than any real list; SetSiblingIndex clamps it to the end.
    SetSiblingIndex(1 << 30);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == ancestor)
            return true;
    return false;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent)
        t = t->_parent;
    return t;
}

// Only links the two. The caller must have taken this transform out of its old parent or root
// list, and it sets the scene and marks the placement stale itself.
void Transform::AttachTo(Transform* parent, int index) {
    _parent = parent;
    auto& list = parent->_children;
    if (index < 0 || index > static_cast<int>(list.size()))
        list.push_back(this);
    else
        list.insert(list.begin() + index, this);
}

void Transform::DetachFromParent() {
    if (!_parent)
        return;
    auto& list = _parent->_children;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent)
        return;
    if (parent && parent->IsChildOf(this))
        return; // a cycle; refused
    // Read before the links change, since these values come from the old parents.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();

    SceneObject* self = Owner();
    World& world = World::Get();
    // RemoveRoot finds the list through the object's scene, so this must come before the scene is
    // reassigned.
    if (_parent)
        DetachFromParent();
    else
        world.RemoveRoot(self);
    if (parent) {
        AttachTo(parent, -1);
        self->_scene = parent->Owner()->GetScene();
    } else {
        world.AddRoot(self);
    }
    // Descendants follow into the new scene.
    std::vector<Transform*> stack(_children.begin(), _children.end());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->Owner()->_scene = self->_scene;
        stack.insert(stack.end(), t->_children.begin(), t->_children.end());
    }

    if (worldPositionStays) {
        _dirty = false;
        if (_parent) {
            // Solves for local values that give the old world placement under the new parent. With
            // an unrotated parent at (10, 0, 0) of scale 2, an object at (12, 0, 0) of scale 3
            // gets position (1, 0, 0) and scale 1.5. A parent axis of scale 0 cannot be divided by
            // and gives 0.
            _localPosition = Vec3(glm::inverse(_parent->LocalToWorld()) * Vec4(worldPos, 1.0f));
            _localRotation = glm::normalize(glm::inverse(_parent->Rotation()) * worldRot);
            Vec3 ps = _parent->LossyScale();
            _localScale = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                               ps.z != 0 ? worldScale.z / ps.z : 0);
        } else {
            _localPosition = worldPos;
            _localRotation = worldRot;
            _localScale = worldScale;
        }
    }
    _dirty = false;
    MarkDirty();
    // Last, because it may run OnCreate, OnEnable or OnDisable, and those should see the new
    // parent, scene and placement.
    world.OnActivityChanged(self);
}

void Transform::DetachChildren() {
    // A copy, because SetParent removes each child from _children during the loop.
    auto children = _children;
    for (Transform* c : children)
        c->SetParent(nullptr, true);
}

} // namespace engine
