// engine::Transform — position, rotation and scale of a scene object, and its place in the hierarchy.
//
// Local values are relative to the parent. World values are computed from the chain of parents and
// cached until something above changes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string_view>
#include <vector>

namespace engine {

enum class Space { Self, World };

class Transform : public Component {
public:
    Transform() = default;
    ~Transform() override;

    // ---- local placement -------------------------------------------------------------------------------
    const Vec3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vec3& p);
    const Quat& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quat& q);
    Vec3 LocalEulerAngles() const { return QuatToEuler(_localRotation); } // degrees, each in [0, 360)
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }
    const Vec3& LocalScale() const { return _localScale; }
    void SetLocalScale(const Vec3& s);

    // ---- world placement -------------------------------------------------------------------------------
    Vec3 Position() const;
    void SetPosition(const Vec3& p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
    Vec3 LossyScale() const;
    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const;

    Vec3 Forward() const; // +z of the object in world space
    Vec3 Right() const;   // +x
    Vec3 Up() const;      // +y

    // ---- conversions -------------------------------------------------------------------------------------
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const;        // rotation only
    Vec3 InverseTransformDirection(const Vec3& world) const; // rotation only
    Vec3 TransformVector(const Vec3& local) const;           // rotation and scale

    // ---- motion ------------------------------------------------------------------------------------------
    void Translate(const Vec3& delta, Space space = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));

    // ---- hierarchy ---------------------------------------------------------------------------------------
    Transform* Parent() const { return _parent; }
    // With worldPositionStays the object keeps its world placement; otherwise its local values stay.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const; // nullptr when out of range
    const std::vector<Transform*>& ChildrenList() const { return _children; }
    Transform* Find(std::string_view path) const; // "a/b/c" through children by name, inactive too
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const; // true for the object itself too
    Transform* Root();
    void DetachChildren();

    // "position", "rotation" (Euler degrees) and "scale", all local.
    void Fields(FieldTable& table) override;

    // ---- watching (engine modules that mirror the placement elsewhere, such as physics bodies) ----------
    class Watcher {
    public:
        // The world placement changed: written here, through an ancestor, or by a new parent. Called once
        // until the placement is read again (a cached world placement is the sign that it was seen).
        virtual void PlacementChanged(Transform& transform) = 0;

    protected:
        ~Watcher() = default;
    };
    void SetWatcher(Watcher* watcher) { _watcher = watcher; } // one per transform; nullptr to stop
    Watcher* GetWatcher() const { return _watcher; }

protected:
    // Called after the world placement of this transform (or of an ancestor) changed.
    virtual void OnPlacementChanged() {}
    void MarkDirty();

private:
    friend class World;
    friend class Prototype; // copies placements exactly, as reading them does
    void AttachTo(Transform* parent, int index);
    void DetachFromParent();

    Vec3 _localPosition{0, 0, 0};
    Quat _localRotation{1, 0, 0, 0};
    Vec3 _localScale{1, 1, 1};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    mutable Mat4 _localToWorld{1.0f};
    mutable bool _dirty = true;
    Watcher* _watcher = nullptr;
};

} // namespace engine
