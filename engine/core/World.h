// engine::World — every live scene object, the scenes they belong to, the life-cycle calls and the frame
// order.
//
// There is one world per running app. Parts rarely touch it directly: they use SceneObject, the free
// functions below (Destroy, Instantiate, FindObjectOfType...) and SceneManager (engine/data), which loads
// and replaces scenes. The life-cycle plumbing is private: objects, components, transforms, the loader
// and the scene manager reach it as friends.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentIndex.h"
#include "engine/core/FrameStage.h"
#include "engine/core/SceneObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

struct Scene {
    std::string name;
    int buildIndex = -1; // position in the scene list, -1 for scenes not in it
    std::vector<SceneObject*> roots;
    bool persistent = false; // the holder of objects that survive scene loads
};

class World {
public:
    static World& Get();

    // ---- objects -------------------------------------------------------------------------------------
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr,
                              std::string_view transformType = "Transform", Scene* scene = nullptr,
                              bool activate = true);
    // Deferred to the end of the frame (or `delaySeconds` of scaled time later).
    void Destroy(SceneObject* object, float delaySeconds = 0);
    void Destroy(Component* component, float delaySeconds = 0);
    std::size_t ObjectCount() const { return _objects.size(); }

    // ---- finding -----------------------------------------------------------------------------------
    SceneObject* Find(std::string_view nameOrPath) const; // active objects only
    SceneObject* FindWithTag(std::string_view tag) const; // active objects only
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    std::vector<SceneObject*> AllObjects(bool includeInactive) const; // scene order, depth first
    // Sorts like AllObjects' order: the scene, then sibling positions from the root down.
    std::vector<int> SceneOrderKey(const SceneObject* object) const;
    // The same order as one number per object (inactive ones numbered too), for sorting thousands of
    // things a frame without building a key each. Numbered by one walk over the scenes when first asked
    // after the hierarchy changed (objects made, destroyed, reparented or moved among their siblings).
    std::uint32_t SceneOrdinal(const SceneObject* object) const;
    void RenumberSceneOrder() const { _sceneOrderValid = false; } // the hierarchy changed
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    // ---- scenes --------------------------------------------------------------------------------------
    Scene* ActiveScene() const { return _activeScene; }
    Scene* PersistentScene() const { return _persistentScene.get(); }

    // ---- frame ---------------------------------------------------------------------------------------
    using Hook = std::function<void()>;
    // Adds per-frame work to a stage (engine/core/FrameStage.h); returns an id for RemoveHook.
    int AddHook(FrameStage stage, Hook hook);
    void RemoveHook(int id);
    // One frame: every stage of FrameStages in order, then the memory of what was destroyed is freed.
    // Time advances in the Time stage (the app's hook), so the fixed steps after it see this frame's.
    void RunFrame();
    // How far scaled time has run into the next fixed step, 0..1 (for drawing between two steps).
    float PhysicsStepFraction() const;
    // Tears everything down (OnDisable/OnDestroy for all, in reverse creation order).
    void Clear();

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    friend class SceneLoader;
    friend class SceneManager;

    World();
    ~World();

    // ---- life-cycle plumbing ---------------------------------------------------------------------------
    void OnActivityChanged(SceneObject* object);
    void RegisterComponent(Component* component);
    void EnableComponent(Component* component);
    void DisableComponent(Component* component);
    // Runs OnCreate/OnEnable for a freshly built subtree that is active.
    void Awaken(SceneObject* root);
    void AddRoot(SceneObject* object);
    void RemoveRoot(SceneObject* object);
    void MoveToPersistent(SceneObject* root);
    // Destroys every object that does not survive scene loads and makes a fresh, active scene.
    Scene* ReplaceScenes(std::string name, int buildIndex);
    struct TimedDestroy {
        double at;
        Ref<SceneObject> object;
        Ref<Component> component;
    };

    void Activate(SceneObject* object);
    void Deactivate(SceneObject* object);
    void DestroyNow(SceneObject* object);
    void DestroyComponentNow(Component* component);
    void ProcessDestroys();
    void Sweep(); // frees what was destroyed, once no frame loop holds it
    void RunStarts();
    void Unlink(SceneObject* object);
    void CollectAll(SceneObject* o, std::vector<SceneObject*>& out, bool includeInactive) const;
    // The first active object of the subtree, depth first, that `match` accepts.
    template <typename Match> static SceneObject* FirstActive(SceneObject* o, const Match& match);
    template <typename Match> SceneObject* FirstActive(const Match& match) const;
    void NumberSceneOrder() const;
    void RunStage(FrameStage stage);
    void RunFixedSteps();
    void RunHooks(FrameStage stage);

    std::vector<std::unique_ptr<SceneObject>> _objects;
    mutable std::vector<std::uint32_t> _sceneOrdinals;   // by the objects' place in _objects
    mutable std::vector<const SceneObject*> _orderStack; // the numbering walk's, kept between walks
    mutable bool _sceneOrderValid = false;
    // The components visited each frame for OnUpdate, OnPhysicsStep and OnLateUpdate: those whose type
    // has that call of its own (FrameCalls), in creation order; destroyed ones are compacted each frame.
    std::vector<Component*> _updates, _physicsSteps, _lateUpdates;
    mutable ComponentIndex _index; // the same components by type, for the Find functions
    bool _componentsDirty = false;
    std::vector<Ref<Component>> _pendingStarts;
    std::vector<std::unique_ptr<SceneObject>> _graveyardObjects;
    std::vector<std::unique_ptr<Component>> _graveyardComponents;
    std::vector<Ref<SceneObject>> _destroyQueue;
    std::vector<Ref<Component>> _componentDestroyQueue;
    std::vector<TimedDestroy> _timedDestroys;
    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _activeScene = nullptr;
    std::unique_ptr<Scene> _persistentScene;
    double _physicsAccumulator = 0;
    struct HookEntry {
        int id;
        Hook hook;
    };
    std::array<std::vector<HookEntry>, FrameStages.size()> _hooks; // by stage

    int _nextHookId = 0;
};

// ---- free functions for the Parts ------------------------------------------------------------------------
inline void Destroy(SceneObject* object, float delaySeconds = 0) {
    World::Get().Destroy(object, delaySeconds);
}
inline void Destroy(Component* component, float delaySeconds = 0) {
    World::Get().Destroy(component, delaySeconds);
}
template <class T> T* FindObjectOfType(bool includeInactive = false) {
    return World::Get().FindObjectOfType<T>(includeInactive);
}
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return World::Get().FindObjectsOfType<T>(includeInactive);
}

template <class T> T* World::FindObjectOfType(bool includeInactive) const {
    Component* found = _index.First(ComponentIndex::QueryOf<T>(), includeInactive, *this);
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(found);
    else
        return dynamic_cast<T*>(found);
}

template <class T> std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (Component* c : _index.All(ComponentIndex::QueryOf<T>(), includeInactive, *this)) {
        if constexpr (std::is_base_of_v<Component, T>)
            out.push_back(static_cast<T*>(c));
        else
            out.push_back(dynamic_cast<T*>(c));
    }
    return out;
}

} // namespace engine
