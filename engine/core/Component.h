// engine::Component — behaviour attached to a scene object.
//
// Life-cycle (all calls optional to override):
//   OnCreate      once, when the owner is first active in the hierarchy (for a loaded scene: every
//                 object of the scene gets OnCreate/OnEnable before any OnStart)
//   OnEnable      each time the component becomes active and enabled
//   OnStart       once, before the component's first OnUpdate
//   OnUpdate / OnPhysicsStep (every 0.02 s of scaled time) / OnLateUpdate
//   OnDisable     each time it stops being active and enabled (its frame tasks are stopped first)
//   OnDestroy     once, at the end of the frame in which Destroy was asked (only if OnCreate ran)
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/tasks/Task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

class SceneObject;
class Transform;
class FieldTable;
class Collider2D;
struct Contact;
struct PointerEvent;

// The argument of a named message: nothing, a number or a text.
using MessageArg = std::variant<std::monostate, int, float, std::string>;

// The per-frame calls a component's type has a body of its own for. The world visits a component only
// for those: the thousands of tiles, blocks and transforms of a board that have none cost a frame nothing.
struct FrameCalls {
    bool update = true;
    bool physicsStep = true;
    bool lateUpdate = true;
};

// A new T, default-constructed, that the world visits each frame only for the calls T overrides.
// Components made any other way (std::make_unique) are visited for all three, which is always right.
template <class T> std::unique_ptr<T> NewComponent();

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    // ---- identity ------------------------------------------------------------------------------------
    SceneObject* Owner() const { return _owner; }
    Transform* GetTransform() const;
    const std::string& TypeName() const; // the registered type name, "" for unregistered types
    const std::string& Name() const;     // the owner's name

    // ---- enabling ------------------------------------------------------------------------------------
    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return _started; }
    bool IsDestroyPending() const { return _destroyPending; }

    // ---- siblings --------------------------------------------------------------------------------------
    template <class T> T* GetComponent() const;

    // ---- frame tasks ---------------------------------------------------------------------------------
    // Runs the first step of `task` at once. Refused (warning) while the component is not active.
    TaskHandle StartTask(Task task);
    void StopTask(TaskHandle& handle);
    void StopAllTasks();

    // ---- named messages --------------------------------------------------------------------------------
    // SendMessage(name) on the owner reaches every component that registered `name`.
    void RegisterMessage(std::string name, std::function<void(const MessageArg&)> handler);
    void RegisterMessage(std::string name, std::function<void()> handler);
    bool HandleMessage(std::string_view name, const MessageArg& arg);
    bool HandlesMessage(std::string_view name) const;

    // ---- authored fields -----------------------------------------------------------------------------
    // Lists the fields a scene file may set, by their code names, with the member they fill.
    virtual void Fields(FieldTable&) {}

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnPhysicsStep() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics contacts (3D) and triggers.
    virtual void OnContactBegin(const Contact&) {}
    virtual void OnContactStay(const Contact&) {}
    virtual void OnContactEnd(const Contact&) {}
    virtual void OnTriggerEnter(Component* /*otherCollider*/) {}
    virtual void OnTriggerStay(Component* /*otherCollider*/) {}
    virtual void OnTriggerExit(Component* /*otherCollider*/) {}

    // Pointer on a 2D collider of the owner: press, drag while held, release (to the pressed object).
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerDrag(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}

private:
    friend class SceneObject;
    friend class World;
    template <class T> friend std::unique_ptr<T> NewComponent();
    // A call counts as T's own when T (or a base between it and Component) declares it. One declared
    // where this cannot see it (private or protected in T) cannot be named here, and counts too.
    template <class T> static constexpr FrameCalls OwnFrameCalls() {
        FrameCalls calls;
        if constexpr (requires { &T::OnUpdate; })
            calls.update = !std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>;
        if constexpr (requires { &T::OnPhysicsStep; })
            calls.physicsStep = !std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>;
        if constexpr (requires { &T::OnLateUpdate; })
            calls.lateUpdate = !std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>;
        return calls;
    }

    friend class ComponentEvents;
    friend class ComponentIndex;
    friend void ScopeToOwner(Component* owner, std::function<void()> undo);
    void EndScopedSubscriptions(); // undoes what ScopeToOwner tied to this component

    SceneObject* _owner = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _enabledCalled = false; // OnEnable ran and OnDisable has not
    bool _destroyPending = false;
    FrameCalls _frameCalls; // which per-frame calls the world makes; set by NewComponent
    std::vector<std::pair<std::string, std::function<void(const MessageArg&)>>> _messages;
    std::vector<std::function<void()>> _scopedUndo; // subscriptions that end when this is disabled
    std::uint32_t _indexBucket = UINT32_MAX;        // the world's ComponentIndex filing
    std::uint32_t _indexAll = UINT32_MAX;
    std::uint32_t _indexActive = UINT32_MAX;
};

// Lets engine modules (physics, input) deliver the protected calls.
class ComponentEvents {
public:
    static void ContactBegin(Component* c, const Contact& contact) { c->OnContactBegin(contact); }
    static void ContactStay(Component* c, const Contact& contact) { c->OnContactStay(contact); }
    static void ContactEnd(Component* c, const Contact& contact) { c->OnContactEnd(contact); }
    static void TriggerEnter(Component* c, Component* other) { c->OnTriggerEnter(other); }
    static void TriggerStay(Component* c, Component* other) { c->OnTriggerStay(other); }
    static void TriggerExit(Component* c, Component* other) { c->OnTriggerExit(other); }
    static void PointerDown(Component* c, const PointerEvent& e) { c->OnPointerDown(e); }
    static void PointerDrag(Component* c, const PointerEvent& e) { c->OnPointerDrag(e); }
    static void PointerUp(Component* c, const PointerEvent& e) { c->OnPointerUp(e); }
    static void PhysicsStep(Component* c) { c->OnPhysicsStep(); }
};

} // namespace engine

#include "engine/core/SceneObject.h"

namespace engine {
template <class T> T* Component::GetComponent() const {
    return _owner ? _owner->template GetComponent<T>() : nullptr;
}

template <class T> std::unique_ptr<T> NewComponent() {
    static_assert(std::is_base_of_v<Component, T>, "NewComponent makes components only");
    auto component = std::make_unique<T>();
    static_cast<Component*>(component.get())->_frameCalls = Component::OwnFrameCalls<T>();
    return component;
}
} // namespace engine
