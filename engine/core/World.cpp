/*
 * Owns the scene objects and runs their life cycle: creation, activation, destruction, lookup and
 * scene changes. _objects holds the memory, while scenes and transforms link the same objects by
 * plain pointer. Activity flows from parent to child through OnActivityChanged, which calls
 * OnCreate and OnEnable or OnDisable as needed. Destroy only queues; ProcessDestroys makes the
 * calls and unlinks, moving the objects to a graveyard, and Sweep frees them later, so pointers
 * held by a running frame loop stay valid until then. The scene numbering is built on demand and
 * must be invalidated by whatever changes the hierarchy or _objects.
 */
#include "engine/core/World.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

World& World::Get() {
    static World world;
    return world;
}

// The persistent scene is kept outside _scenes, so ReplaceScenes leaves its objects alone and the
// searches visit it separately, after the others.
World::World() : _persistentScene(std::make_unique<Scene>()) {
    _persistentScene->name = "DontDestroyOnLoad";
    _persistentScene->persistent = true;
}

World::~World() = default;

// ---- objects ---------------------------------------------------------------------------------------------

SceneObject* World::CreateObject(std::string name, SceneObject* parent, std::string_view transformType,
                                 Scene* scene, bool activate) {
    std::unique_ptr<SceneObject> object(new SceneObject());
    SceneObject* o = object.get();
    o->_name = std::move(name);
    // The object's own position in _objects, so that DestroyNow can remove it and SceneOrdinal can
    // look it up without a search. Whoever moves an entry must update it.
    o->_worldIndex = _objects.size();
    _objects.push_back(std::move(object));
    _sceneOrderValid = false;

    // The plain kind, which nearly every object has, needs no lookup by name.
    std::unique_ptr<Component> transform =
        transformType == "Transform" ? NewComponent<Transform>() : ComponentRegistry::Create(transformType);
    // An unknown type name, or one that names another kind of component, falls back to the plain
    // Transform, so an object is never left without one.
    if (!transform || !ComponentCast<Transform>(transform.get())) {
        if (transformType != "Transform")
            Log::Error("\"" + std::string(transformType) + "\" is not a Transform type; using Transform.");
        transform = NewComponent<Transform>();
    }
    auto* t = static_cast<Transform*>(transform.get());
    // Owner first: RegisterComponent looks at the owner's activity.
    t->_owner = o;
    o->_transform = t;
    o->_components.push_back(std::move(transform));
    RegisterComponent(t);
    // Marked as created here, so Activate does not call OnCreate on the transform.
    t->_created = true;

    if (parent) {
        // With a parent the scene argument is ignored; a child belongs to its parent's scene.
        t->AttachTo(parent->GetTransform(), -1);
        o->_scene = parent->GetScene();
    } else {
        if (!scene)
            scene = _activeScene;
        if (!scene) {
            // Objects made before any scene loaded (tests, the host bridge) live in an untitled scene.
            _scenes.push_back(std::make_unique<Scene>());
            _activeScene = _scenes.back().get();
            scene = _activeScene;
        }
        o->_scene = scene;
        scene->roots.push_back(o);
    }
    // Without activate the object stays asleep, with no OnCreate or OnEnable, until Awaken or
    // another activity change reaches it.
    if (activate)
        OnActivityChanged(o);
    return o;
}

void World::RegisterComponent(Component* component) {
    // A component enters only the lists of the frame calls it asks for, so the others cost nothing
    // per frame.
    const FrameCalls& calls = component->_frameCalls;
    if (calls.update)
        _updates.push_back(component);
    if (calls.physicsStep)
        _physicsSteps.push_back(component);
    if (calls.lateUpdate)
        _lateUpdates.push_back(component);
    _index.Add(component);
    // For a component added to an object that is already active; on an inactive one, Activate does
    // the marking later.
    if (component->_enabled && component->_owner && component->_owner->_activeInHierarchy)
        _index.MarkActive(component);
}

void World::Destroy(SceneObject* object, float delaySeconds) {
    if (!object)
        return;
    if (delaySeconds > 0) {
        // Measured in scaled time, so the delay stands still while the time scale is 0. At 12.0 s
        // a delay of 0.5 falls due once Elapsed() reaches 12.5. The Ref reads as empty if the
        // object goes earlier by another way.
        _timedDestroys.push_back({Time::Elapsed() + delaySeconds, Ref<SceneObject>(object), {}});
        return;
    }
    if (object->_destroyPending)
        return;
    // Set at once, so a second Destroy is ignored and the finders skip the object before it is
    // gone. Only this object is flagged; its descendants follow in DestroyNow.
    object->_destroyPending = true;
    _destroyQueue.emplace_back(object);
}

void World::Destroy(Component* component, float delaySeconds) {
    if (!component)
        return;
    if (component == component->Owner()->GetTransform()) {
        Log::Error("A Transform cannot be destroyed on its own; destroy its scene object instead.");
        return;
    }
    if (delaySeconds > 0) {
        _timedDestroys.push_back({Time::Elapsed() + delaySeconds, {}, Ref<Component>(component)});
        return;
    }
    if (component->_destroyPending)
        return;
    // Unlike for objects, the pending flag is not set here, because DestroyComponentNow takes it
    // as a sign that the work is done and would return. A component queued twice is still
    // destroyed once.
    _componentDestroyQueue.emplace_back(component);
}

// ---- activity --------------------------------------------------------------------------------------------

void World::OnActivityChanged(SceneObject* object) {
    // Reparenting ends here too, so the numbered scene order is redone.
    _sceneOrderValid = false;
    // Active means: switched on itself, not being destroyed, and below an active parent or none.
    // If the result equals the current state no calls are made, so this may be called after any
    // change that could matter.
    bool parentActive = !object->Parent() || object->Parent()->ActiveInHierarchy();
    bool shouldBeActive = object->_activeSelf && parentActive && !object->_destroyPending;
    if (shouldBeActive == object->_activeInHierarchy)
        return;
    if (shouldBeActive)
        Activate(object);
    else
        Deactivate(object);
}

void World::Activate(SceneObject* object) {
    if (!object->_activeSelf || object->_destroyPending)
        return;
    // Set before the callbacks, so that OnCreate and OnEnable see their object as active and can
    // switch it off again, which the checks below notice.
    object->_activeInHierarchy = true;
    object->_everActive = true;
    // Findable from here, as a walk of the active objects would find them, though OnEnable is to come.
    for (auto& c : object->_components)
        if (c->_enabled && !c->_destroyPending)
            _index.MarkActive(c.get());
    // Index loop: OnCreate may add components to this object.
    for (std::size_t i = 0; i < object->_components.size(); ++i) {
        Component* c = object->_components[i].get();
        if (!object->_activeInHierarchy)
            return; // a component deactivated its own object
        if (c->_destroyPending)
            continue;
        // OnCreate runs once in a component's life, OnEnable on each activation. Each component
        // gets both before the next one gets its OnCreate, so it cannot count on later components
        // being set up.
        if (!c->_created) {
            c->_created = true;
            c->OnCreate();
        }
        if (c->_enabled && !c->_enabledCalled && object->_activeInHierarchy && !c->_destroyPending)
            EnableComponent(c);
    }
    // A copy, because the callbacks may reparent or add children.
    auto children = object->GetTransform()->ChildrenList();
    for (Transform* t : children) {
        if (!object->_activeInHierarchy)
            return;
        SceneObject* child = t->Owner();
        // A callback above may already have activated this child.
        if (child->_activeSelf && !child->_activeInHierarchy)
            Activate(child);
    }
}

void World::Deactivate(SceneObject* object) {
    if (!object->_activeInHierarchy)
        return;
    // Cleared before OnDisable runs. _activeSelf is left as it is, so children that were switched
    // on themselves come back when this object does.
    object->_activeInHierarchy = false;
    for (auto& c : object->_components)
        _index.UnmarkActive(c.get());
    for (std::size_t i = 0; i < object->_components.size(); ++i) {
        Component* c = object->_components[i].get();
        // Only components that had their OnEnable get an OnDisable, which keeps the two calls
        // paired.
        if (c->_enabledCalled)
            DisableComponent(c);
    }
    auto children = object->GetTransform()->ChildrenList();
    for (Transform* t : children)
        Deactivate(t->Owner());
}

void World::EnableComponent(Component* c) {
    _index.MarkActive(c);
    if (c->_enabledCalled)
        return;
    // Set before the callback, so that enabling again from inside OnEnable does not call it a
    // second time.
    c->_enabledCalled = true;
    c->OnEnable();
    // The start is only queued here; a component that has already started is enabled again without
    // another one.
    if (!c->_started)
        _pendingStarts.emplace_back(c);
}

void World::DisableComponent(Component* c) {
    _index.UnmarkActive(c);
    if (!c->_enabledCalled)
        return;
    c->_enabledCalled = false;
    TaskScheduler::StopAllOf(c); // tasks end before OnDisable, so OnDisable sees them stopped
    c->EndScopedSubscriptions(); // likewise the subscriptions scoped to it
    c->OnDisable();
}

void World::Awaken(SceneObject* root) {
    OnActivityChanged(root);
}

void World::AddRoot(SceneObject* object) {
    _sceneOrderValid = false;
    // An object that already has a scene keeps it, so a child detached by SetParent becomes a root
    // of the scene it was in.
    if (!object->_scene)
        object->_scene = _activeScene;
    if (object->_scene)
        object->_scene->roots.push_back(object);
}

void World::RemoveRoot(SceneObject* object) {
    _sceneOrderValid = false;
    if (!object->_scene)
        return;
    auto& roots = object->_scene->roots;
    roots.erase(std::remove(roots.begin(), roots.end(), object), roots.end());
}

void World::MoveToPersistent(SceneObject* root) {
    // Only roots can move; for a child or an object already there the call does nothing.
    if (root->Parent() || root->_scene == _persistentScene.get())
        return;
    // Before _scene changes, since the root list is found through it.
    RemoveRoot(root);
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->_scene = _persistentScene.get();
        for (Transform* t : o->GetTransform()->ChildrenList())
            stack.push_back(t->Owner());
    }
    _persistentScene->roots.push_back(root);
    _sceneOrderValid = false;
}

// ---- destroying ------------------------------------------------------------------------------------------

void World::DestroyComponentNow(Component* c) {
    if (c->_destroyPending)
        return;
    if (c->_enabledCalled)
        DisableComponent(c);
    // Repeated after DisableComponent because OnDisable may have started new tasks, and because a
    // component that was not enabled has not been through it.
    TaskScheduler::StopAllOf(c);
    c->_destroyPending = true;
    c->EndScopedSubscriptions();
    // A component whose object was never active had no OnCreate and so gets no OnDestroy.
    if (c->_created)
        c->OnDestroy();
    SceneObject* owner = c->_owner;
    auto& list = owner->_components;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) {
        _index.Remove(c);
        c->ReleaseId();
        // Kept alive rather than freed, because the frame lists still hold its plain pointer until
        // Sweep filters them.
        _graveyardComponents.push_back(std::move(*it));
        list.erase(it);
    }
    _componentsDirty = true;
}

void World::Unlink(SceneObject* object) {
    Transform* t = object->GetTransform();
    if (t->Parent())
        t->DetachFromParent();
    else
        RemoveRoot(object);
}

void World::DestroyNow(SceneObject* object) {
    // Collect the subtree first: the calls below may change the hierarchy.
    std::vector<SceneObject*> subtree;
    CollectAll(object, subtree, true);
    // The whole subtree is flagged before any callback, so a Destroy or activation that a callback
    // asks for on one of these objects has no effect.
    for (SceneObject* o : subtree)
        o->_destroyPending = true;
    // OnDisable for everything still enabled, then OnDestroy, parents before children.
    for (SceneObject* o : subtree) {
        o->_activeInHierarchy = false;
        for (auto& c : o->_components)
            _index.UnmarkActive(c.get());
        for (std::size_t i = 0; i < o->_components.size(); ++i)
            if (o->_components[i]->_enabledCalled)
                DisableComponent(o->_components[i].get());
    }
    for (SceneObject* o : subtree)
        for (std::size_t i = 0; i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            TaskScheduler::StopAllOf(c);
            c->EndScopedSubscriptions();
            // The flag is set before OnDestroy so that the call is made only once. A component
            // that was never created skips it.
            if (c->_created && !c->_destroyPending) {
                c->_destroyPending = true;
                c->OnDestroy();
            }
            // Also for components that got no OnDestroy: Sweep drops entries from the frame lists
            // by this flag.
            c->_destroyPending = true;
        }
    // Only the top object is cut off; the links inside the subtree stay, and are freed with it.
    Unlink(object);
    // Every Ref to the subtree reads as empty from here; the memory goes at the next sweep, after the
    // frame loops that may still hold the pointers have finished.
    for (SceneObject* o : subtree) {
        for (auto& c : o->_components) {
            _index.Remove(c.get());
            c->ReleaseId();
        }
        o->ReleaseId();
        // Removes without shifting: the last entry takes the freed place and learns its new index.
        // With five objects and index 1 going, the object at 4 moves to 1. The check skips an
        // object that is no longer at its recorded place.
        std::size_t index = o->_worldIndex;
        if (index < _objects.size() && _objects[index].get() == o) {
            std::swap(_objects[index], _objects.back());
            _objects[index]->_worldIndex = index;
            _graveyardObjects.push_back(std::move(_objects.back()));
            _objects.pop_back();
        }
    }
    _componentsDirty = true;
    // Indices have moved, and the ordinals are stored by index.
    _sceneOrderValid = false;
}

void World::Sweep() {
    // Must come before the graveyards are emptied, since the filter reads the flag of components
    // that are about to be freed.
    if (_componentsDirty) {
        for (auto* list : {&_updates, &_physicsSteps, &_lateUpdates})
            std::erase_if(*list, [](Component* c) { return c == nullptr || c->_destroyPending; });
        _componentsDirty = false;
    }
    _graveyardComponents.clear();
    // Children may still point at parents while being freed; free them in reverse order of destruction.
    while (!_graveyardObjects.empty()) {
        auto doomed = std::move(_graveyardObjects.back());
        _graveyardObjects.pop_back();
        // From the back, so the transform, which CreateObject put in first, is freed last.
        while (!doomed->_components.empty())
            doomed->_components.pop_back();
        doomed->_transform = nullptr;
    }
}

void World::ProcessDestroys() {
    if (!_timedDestroys.empty()) {
        double now = Time::Elapsed();
        std::vector<TimedDestroy> due;
        // Moves the entries not yet due to the front and keeps the order in both halves. At time
        // 10, entries for 12, 9 and 10 leave 12 waiting and give 9 and 10 as due.
        auto split = std::stable_partition(_timedDestroys.begin(), _timedDestroys.end(),
                                           [now](const TimedDestroy& d) { return d.at > now; });
        due.assign(split, _timedDestroys.end());
        _timedDestroys.erase(split, _timedDestroys.end());
        for (auto& d : due) {
            // An entry holds either an object or a component; the other Ref is empty. Destroy
            // without a delay puts them into the queues handled below.
            if (SceneObject* o = d.object.Get())
                Destroy(o);
            if (Component* c = d.component.Get())
                Destroy(c);
        }
    }
    // Repeats until both queues are empty, because OnDisable and OnDestroy may destroy more. Those
    // go in the same call, not a frame later.
    while (!_componentDestroyQueue.empty() || !_destroyQueue.empty()) {
        // The queue is moved out first, so that callbacks append to the fresh one and not to the
        // vector being walked.
        auto components = std::move(_componentDestroyQueue);
        _componentDestroyQueue.clear();
        for (auto& ref : components)
            if (Component* c = ref.Get())
                DestroyComponentNow(c);
        auto objects = std::move(_destroyQueue);
        _destroyQueue.clear();
        for (auto& ref : objects)
            if (SceneObject* o = ref.Get())
                DestroyNow(o);
    }
}

// ---- finding ---------------------------------------------------------------------------------------------

void World::CollectAll(SceneObject* o, std::vector<SceneObject*>& out, bool includeInactive) const {
    // Cuts off the whole branch, as nothing below an inactive object is active.
    if (!includeInactive && !o->ActiveInHierarchy())
        return;
    // Parents are listed before their children; DestroyNow relies on this for the order of its
    // calls.
    out.push_back(o);
    for (Transform* t : o->GetTransform()->ChildrenList())
        CollectAll(t->Owner(), out, includeInactive);
}

std::vector<SceneObject*> World::AllObjects(bool includeInactive) const {
    std::vector<SceneObject*> out;
    out.reserve(_objects.size());
    for (auto& scene : _scenes)
        for (SceneObject* r : scene->roots)
            CollectAll(r, out, includeInactive);
    for (SceneObject* r : _persistentScene->roots)
        CollectAll(r, out, includeInactive);
    return out;
}

void World::NumberSceneOrder() const {
    // Objects that cannot be reached from a root keep UINT32_MAX and so sort last.
    _sceneOrdinals.assign(_objects.size(), UINT32_MAX);
    std::uint32_t next = 0;
    // A member used as scratch space, so that its memory is reused by the next numbering.
    std::vector<const SceneObject*>& stack = _orderStack;
    auto number = [&](const std::vector<SceneObject*>& roots) {
        for (const SceneObject* root : roots) {
            stack.assign(1, root);
            while (!stack.empty()) {
                // Numbers depth first, parents before children. For a root A with children B and
                // C, and D below B, the result is A 0, B 1, D 2, C 3.
                const SceneObject* o = stack.back();
                stack.pop_back();
                if (o->_worldIndex < _sceneOrdinals.size())
                    _sceneOrdinals[o->_worldIndex] = next++;
                // Children in order: pushed reversed, so the first comes off the stack first.
                const auto& children = o->_transform->_children;
                for (auto c = children.rbegin(); c != children.rend(); ++c)
                    stack.push_back((*c)->Owner());
            }
        }
    };
    for (auto& scene : _scenes)
        number(scene->roots);
    number(_persistentScene->roots);
    _sceneOrderValid = true;
}

std::uint32_t World::SceneOrdinal(const SceneObject* object) const {
    if (!object)
        return UINT32_MAX;
    // Numbered on the first question after a change, so a run of changes costs one numbering.
    if (!_sceneOrderValid)
        NumberSceneOrder();
    const std::size_t index = object->_worldIndex;
    // Makes sure that the index still belongs to this object; one that has been destroyed gives
    // UINT32_MAX.
    if (index >= _sceneOrdinals.size() || index >= _objects.size() || _objects[index].get() != object)
        return UINT32_MAX;
    return _sceneOrdinals[index];
}

// Collects sibling indices from the object up to its root, adds the scene, then reverses. The
// third child of the second root in the first scene gives {0, 1, 2}. Compared element by element,
// a parent sorts before its children. A null object gives an empty key.
std::vector<int> World::SceneOrderKey(const SceneObject* object) const {
    std::vector<int> key;
    const SceneObject* o = object;
    for (; o && o->Parent(); o = o->Parent())
        key.push_back(o->GetTransform()->GetSiblingIndex());
    if (o) {
        int sceneIndex = static_cast<int>(_scenes.size()); // the persistent scene comes last
        for (std::size_t i = 0; i < _scenes.size(); ++i)
            if (_scenes[i].get() == o->GetScene())
                sceneIndex = static_cast<int>(i);
        key.push_back(o->GetTransform()->GetSiblingIndex());
        key.push_back(sceneIndex);
    }
    std::reverse(key.begin(), key.end());
    return key;
}

SceneObject* World::Find(std::string_view nameOrPath) const {
    // A slash makes it a path from a root, so "/A" looks at roots only while "A" searches the
    // whole active tree.
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        if (path.front() == '/')
            path.remove_prefix(1);
        std::string_view first = path.substr(0, path.find('/'));
        std::string_view rest =
            path.find('/') == std::string_view::npos ? "" : path.substr(path.find('/') + 1);
        // Only roots can match the first name: look no deeper than them.
        auto fromRoot = [&](SceneObject* o) -> SceneObject* {
            if (!o->ActiveInHierarchy() || o->Name() != first)
                return nullptr;
            // If this root lacks the rest of the path, the search goes on with the next root of
            // the same name.
            SceneObject* found = rest.empty() ? o : o->FindChild(rest);
            return found && found->ActiveInHierarchy() ? found : nullptr;
        };
        for (auto& scene : _scenes)
            for (SceneObject* r : scene->roots)
                if (SceneObject* found = fromRoot(r))
                    return found;
        for (SceneObject* r : _persistentScene->roots)
            if (SceneObject* found = fromRoot(r))
                return found;
        return nullptr;
    }
    return FirstActive([&](SceneObject* o) { return o->Name() == nameOrPath && !o->IsDestroyPending(); });
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    return FirstActive([&](SceneObject* o) { return o->Tag() == tag && !o->IsDestroyPending(); });
}

// Depth first, stopping at the first match. It walks the live child lists, so match must not
// change the hierarchy.
template <typename Match> SceneObject* World::FirstActive(SceneObject* o, const Match& match) {
    if (!o->ActiveInHierarchy())
        return nullptr;
    if (match(o))
        return o;
    for (Transform* t : o->GetTransform()->ChildrenList())
        if (SceneObject* found = FirstActive(t->Owner(), match))
            return found;
    return nullptr;
}

template <typename Match> SceneObject* World::FirstActive(const Match& match) const {
    for (auto& scene : _scenes)
        for (SceneObject* r : scene->roots)
            if (SceneObject* found = FirstActive(r, match))
                return found;
    for (SceneObject* r : _persistentScene->roots)
        if (SceneObject* found = FirstActive(r, match))
            return found;
    return nullptr;
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : AllObjects(false))
        if (o->Tag() == tag && !o->IsDestroyPending())
            out.push_back(o);
    return out;
}

// ---- scenes ----------------------------------------------------------------------------------------------

Scene* World::ReplaceScenes(std::string name, int buildIndex) {
    // Everything that does not survive scene loads goes, in reverse order of the roots.
    for (auto& scene : _scenes) {
        // A copy, because DestroyNow takes each root out of the scene's list. The destruction is
        // immediate and does not pass through the queues; the memory still waits for Sweep.
        auto roots = scene->roots;
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            DestroyNow(*it);
    }
    _scenes.clear();
    _scenes.push_back(std::make_unique<Scene>());
    Scene* scene = _scenes.back().get();
    scene->name = std::move(name);
    scene->buildIndex = buildIndex;
    _activeScene = scene;
    return scene;
}

// ---- hooks
// -------------------------------------------------------------------------------------------------

int World::AddHook(FrameStage stage, Hook hook) {
    // Ids are shared by all stages, which is why RemoveHook needs no stage and looks through each
    // of them.
    _hooks[static_cast<std::size_t>(stage)].push_back({++_nextHookId, std::move(hook)});
    return _nextHookId;
}

void World::RemoveHook(int id) {
    for (auto& stage : _hooks)
        std::erase_if(stage, [id](auto& h) { return h.id == id; });
}

void World::RunHooks(FrameStage stage) {
    // Index loop: a hook may add hooks.
    auto& hooks = _hooks[static_cast<std::size_t>(stage)];
    for (std::size_t i = 0; i < hooks.size(); ++i) {
        // Called through a copy: the hook may add or remove hooks, which can move or erase the
        // entry it was called from. A hook added to the running stage is still reached in this
        // pass.
        auto hook = hooks[i].hook;
        hook();
    }
}

void World::Clear() {
    _timedDestroys.clear();
    // Gathered into a separate list, since DestroyNow edits the root lists. Walked backwards, the
    // persistent roots go first.
    std::vector<SceneObject*> roots;
    for (auto& scene : _scenes)
        roots.insert(roots.end(), scene->roots.begin(), scene->roots.end());
    roots.insert(roots.end(), _persistentScene->roots.begin(), _persistentScene->roots.end());
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        DestroyNow(*it);
    // Frees the graveyards while the frame lists are still in place to be filtered.
    Sweep();
    _objects.clear();
    _sceneOrdinals.clear();
    _sceneOrderValid = false;
    _updates.clear();
    _physicsSteps.clear();
    _lateUpdates.clear();
    _index.Clear();
    _pendingStarts.clear();
    _destroyQueue.clear();
    _componentDestroyQueue.clear();
    _scenes.clear();
    _activeScene = nullptr;
    // The persistent scene itself is kept and only emptied, since the constructor is the one place
    // that makes it.
    _persistentScene->roots.clear();
    _physicsAccumulator = 0;
    for (auto& stage : _hooks)
        stage.clear();
    TaskScheduler::StopEverything();
}

} // namespace engine
