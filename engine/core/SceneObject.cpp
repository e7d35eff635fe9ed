/*
 * Ties a scene node to the World, its Transform and its components. Parent and child lookups hold
 * no links of their own: they go through the Transform and map each one back to its owner.
 * Creation, activity changes, component registration and persistence are handed to the World,
 * while this object owns its components and runs OnCreate on one added while it is active.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

SceneObject* SceneObject::Create(std::string name, SceneObject* parent, std::string_view transformType) {
    return World::Get().CreateObject(std::move(name), parent, transformType);
}

SceneObject::~SceneObject() = default;

std::string SceneObject::Path() const {
    std::string path = _name;
    // Ancestors are prepended while climbing: "Leaf" becomes "Child/Leaf", then "Root/Child/Leaf".
    for (SceneObject* p = Parent(); p; p = p->Parent())
        path = p->_name + "/" + path;
    return path;
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active)
        return;
    _activeSelf = active;
    // An object awaiting destruction records the flag but is not activated again; deactivation
    // still reaches the World.
    if (_destroyPending && active)
        return;
    World::Get().OnActivityChanged(this);
}

SceneObject* SceneObject::Parent() const {
    return _transform && _transform->Parent() ? _transform->Parent()->Owner() : nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    Transform* t = _transform ? _transform->Find(path) : nullptr;
    return t ? t->Owner() : nullptr;
}

std::vector<SceneObject*> SceneObject::ChildObjects() const {
    return Children();
}

std::vector<SceneObject*> SceneObject::Children() const {
    std::vector<SceneObject*> out;
    if (!_transform)
        return out;
    for (Transform* t : _transform->ChildrenList())
        out.push_back(t->Owner());
    return out;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component)
        return nullptr;
    Component* c = component.get();
    // The owner is set before registration and OnCreate, so both see an attached component.
    c->_owner = this;
    _components.push_back(std::move(component));
    World::Get().RegisterComponent(c);
    if (_activeInHierarchy) {
        c->_created = true;
        c->OnCreate();
        // OnCreate may itself disable or destroy the component or deactivate this object, so all
        // three are checked again before enabling.
        if (c->_enabled && !c->_destroyPending && _activeInHierarchy)
            World::Get().EnableComponent(c);
    }
    return c;
}

Component* SceneObject::AddComponentByName(std::string_view typeName) {
    auto component = ComponentRegistry::Create(typeName);
    if (!component) {
        Log::Error("Unknown component type \"" + std::string(typeName) + "\" on " + Path() + ".");
        return nullptr;
    }
    return AddComponent(std::move(component));
}

Component* SceneObject::GetComponentByName(std::string_view typeName) const {
    for (auto& c : _components)
        if (!c->_destroyPending && c->TypeName() == typeName)
            return c.get();
    return nullptr;
}

bool SceneObject::SendMessage(std::string_view name, const MessageArg& arg) {
    bool handled = false;
    // Copy: a handler may add components.
    std::vector<Ref<Component>> targets;
    for (auto& c : _components)
        if (c->HandlesMessage(name))
            targets.emplace_back(c.get());
    for (auto& ref : targets)
        if (Component* c = ref.Get())
            handled = c->HandleMessage(name, arg) || handled;
    return handled;
}

void SceneObject::DontDestroyOnLoad() {
    // Climbs to the topmost ancestor, so the whole tree is moved, not just this branch.
    SceneObject* root = this;
    while (root->Parent())
        root = root->Parent();
    World::Get().MoveToPersistent(root);
}

bool SceneObject::SurvivesSceneLoads() const {
    return _scene && _scene->persistent;
}

} // namespace engine
