/*
 * Passes a component's changes on to the world and the task scheduler, and keeps its table of
 * message handlers. Enabling reaches the world, and a task starts, only while the owner is active
 * in the hierarchy and no destroy is pending. Undo callbacks collected by ScopeToOwner run when
 * subscriptions end, at the latest in the destructor.
 */
#include "engine/core/Component.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <typeindex>

namespace engine {

Component::~Component() {
    EndScopedSubscriptions();
}

void ScopeToOwner(Component* owner, std::function<void()> undo) {
    if (owner)
        owner->_scopedUndo.push_back(std::move(undo));
}

void Component::EndScopedSubscriptions() {
    // Taken first: an undo may end up subscribing this component again.
    auto undo = std::move(_scopedUndo);
    _scopedUndo.clear();
    // Undos run in the order they were added; one added meanwhile lands in the emptied member
    // list, outside this loop.
    for (auto& u : undo)
        u();
}

Transform* Component::GetTransform() const {
    return _owner ? _owner->GetTransform() : nullptr;
}

// Dereferencing makes typeid report the object's dynamic type, so derived classes need no
// override.
const std::string& Component::TypeName() const {
    return ComponentRegistry::NameOf(std::type_index(typeid(*this)));
}

const std::string& Component::Name() const {
    static const std::string empty;
    return _owner ? _owner->Name() : empty;
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    // The new flag is kept even when the world is not told, so IsActiveAndEnabled reflects it once
    // the owner becomes active.
    if (!_owner || !_owner->ActiveInHierarchy() || _destroyPending)
        return;
    if (enabled)
        World::Get().EnableComponent(this);
    else
        World::Get().DisableComponent(this);
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && _owner && _owner->ActiveInHierarchy() && !_destroyPending;
}

TaskHandle Component::StartTask(Task task) {
    if (!IsActiveAndEnabled()) {
        Log::Warning("StartTask on " + (_owner ? _owner->Name() : std::string("?")) +
                     " ignored: the component is not active. Activate the object before starting tasks.");
        return {};
    }
    return TaskScheduler::Start(this, std::move(task));
}

void Component::StopTask(TaskHandle& handle) {
    handle.Stop();
}

void Component::StopAllTasks() {
    TaskScheduler::StopAllOf(this);
}

void Component::RegisterMessage(std::string name, std::function<void(const MessageArg&)> handler) {
    // Registering a name again replaces its handler in place, so names stay unique and
    // HandleMessage can stop at the first match.
    for (auto& [n, h] : _messages)
        if (n == name) {
            h = std::move(handler);
            return;
        }
    _messages.emplace_back(std::move(name), std::move(handler));
}

void Component::RegisterMessage(std::string name, std::function<void()> handler) {
    RegisterMessage(std::move(name), [h = std::move(handler)](const MessageArg&) { h(); });
}

bool Component::HandleMessage(std::string_view name, const MessageArg& arg) {
    for (auto& [n, h] : _messages)
        if (n == name) {
            h(arg);
            return true;
        }
    return false;
}

bool Component::HandlesMessage(std::string_view name) const {
    for (auto& [n, h] : _messages)
        if (n == name)
            return true;
    return false;
}

} // namespace engine
