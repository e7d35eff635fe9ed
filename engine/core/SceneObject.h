// engine::SceneObject — a named node of a scene: tag, layer, active flag, a Transform and components.
#pragma once

#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Component;
class Transform;
struct Scene;
using MessageArg = std::variant<std::monostate, int, float, std::string>;

class SceneObject : public Object {
public:
    // ---- creation ------------------------------------------------------------------------------------
    // A new active object at the top of the active scene (or under `parent`). `transformType` names a
    // registered Transform type ("Transform" or "RectTransform").
    static SceneObject* Create(std::string name, SceneObject* parent = nullptr,
                               std::string_view transformType = "Transform");
    ~SceneObject() override;

    // ---- identity ------------------------------------------------------------------------------------
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }
    Scene* GetScene() const { return _scene; }
    std::string Path() const; // "Root/Child/Leaf"

    // ---- activity ------------------------------------------------------------------------------------
    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active); // OnCreate/OnEnable or OnDisable run at once for the whole subtree
    bool IsDestroyPending() const { return _destroyPending; }

    // ---- hierarchy (see Transform for parenting) -------------------------------------------------------
    Transform* GetTransform() const { return _transform; }
    SceneObject* Parent() const;
    SceneObject* FindChild(std::string_view path) const; // "a/b/c" below this object, inactive ones too
    std::vector<SceneObject*> Children() const;

    // ---- components ----------------------------------------------------------------------------------
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const; // this object first, depth first
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const; // this object first, then ancestors
    template <class T> T* AddComponent(); // OnCreate/OnEnable run before it returns when the object is active
    Component* AddComponent(std::unique_ptr<Component> component);
    Component* AddComponentByName(std::string_view typeName); // nullptr (and an error) for unknown types
    Component* GetComponentByName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // ---- messages ------------------------------------------------------------------------------------
    // Calls every component of this object that registered `name`. Returns whether any did.
    bool SendMessage(std::string_view name, const MessageArg& arg = {});

    // ---- scene loads -----------------------------------------------------------------------------------
    void DontDestroyOnLoad(); // this object's root survives scene loads
    bool SurvivesSceneLoads() const;

private:
    friend class World;
    friend class Transform;
    friend class Prototype; // sizes the component list of a copy at once
    SceneObject() = default;

    std::vector<SceneObject*> ChildObjects() const;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroyPending = false;
    bool _everActive = false;
    Scene* _scene = nullptr;
    Transform* _transform = nullptr; // also the first entry of _components
    std::vector<std::unique_ptr<Component>> _components;
    std::size_t _worldIndex = 0;
};

} // namespace engine

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"

namespace engine {

template <class T> T* SceneObject::GetComponent() const {
    for (auto& c : _components)
        if (!c->_destroyPending)
            if (auto* t = ComponentCast<T>(c.get()))
                return t;
    return nullptr;
}

template <class T> std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : _components)
        if (!c->_destroyPending)
            if (auto* t = ComponentCast<T>(c.get()))
                out.push_back(t);
    return out;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !_activeInHierarchy)
        return;
    for (auto& c : _components) {
        if (c->_destroyPending)
            continue;
        if (auto* t = ComponentCast<T>(c.get())) {
            out.push_back(t);
            if (firstOnly)
                return;
        }
    }
    for (SceneObject* child : ChildObjects()) {
        child->CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty())
            return;
    }
}

template <class T> T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T> std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T> T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->Parent())
        if (auto* t = o->GetComponent<T>())
            return t;
    return nullptr;
}

template <class T> T* SceneObject::AddComponent() {
    return static_cast<T*>(AddComponent(NewComponent<T>()));
}

} // namespace engine

#include "engine/core/Transform.h"
