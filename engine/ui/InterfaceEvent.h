// engine::InterfaceEvent<Args...> — the listeners of a control's event (a click, a new value).
//
// Two kinds of listeners, called in this order:
//   scene-bound  authored in the scene: {"target": "Canvas/Manager", "message": "OnPlay", "argument": 3}.
//                Invoking sends the named message to the target object (SceneObject::SendMessage)
//                with the authored argument, or, without one, the event's own value (a toggle's
//                state as 0/1, a slider's value).
//   run-time     AddListener(fn) from code, removed with its token or all at once.
// RemoveAllListeners() removes only the run-time listeners: the scene's wiring stays. A listener
// removed while the event runs is not called any more; one added while it runs waits for the next.
// In a scene file the event is a list of scene-bound listeners: "onClick": [{...}, {...}].
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldTable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

struct PersistentListener {
    Ref<SceneObject> target;
    std::string message;
    MessageArg argument; // monostate: pass the event's value (or nothing)
};

// Sends one scene-bound listener's message; warns when the target is gone or nothing handles it.
void InvokePersistentListener(const PersistentListener& listener, const MessageArg& eventValue,
                              const Component* source);

template <class... Args> class InterfaceEvent {
public:
    using Listener = std::function<void(Args...)>;
    using Token = std::uint64_t;

    // ---- run-time listeners --------------------------------------------------------------------------
    Token AddListener(Listener listener) {
        Token token = ++_nextToken;
        _runtime.push_back(std::make_shared<Entry>(Entry{token, std::move(listener), true}));
        return token;
    }
    void RemoveListener(Token token) {
        for (auto& e : _runtime)
            if (e->token == token)
                e->alive = false;
        std::erase_if(_runtime, [](auto& e) { return !e->alive; });
    }
    void RemoveAllListeners() {
        for (auto& e : _runtime)
            e->alive = false;
        _runtime.clear();
    }
    std::size_t RuntimeListenerCount() const { return _runtime.size(); }

    // ---- scene-bound listeners ---------------------------------------------------------------------
    void AddPersistentListener(PersistentListener listener) { _persistent.push_back(std::move(listener)); }
    const std::vector<PersistentListener>& PersistentListeners() const { return _persistent; }
    std::vector<PersistentListener>& MutablePersistentListeners() { return _persistent; }

    // ---- raising -------------------------------------------------------------------------------------
    // `source` names the control in warnings.
    void SetSource(const Component* source) { _source = const_cast<Component*>(source); }
    void Invoke(Args... args) {
        MessageArg value = ToArg(args...);
        auto persistent = _persistent;
        for (auto& p : persistent)
            InvokePersistentListener(p, value, _source.Get());
        auto snapshot = _runtime;
        for (auto& e : snapshot)
            if (e->alive && e->listener)
                e->listener(args...);
    }

private:
    struct Entry {
        Token token;
        Listener listener;
        bool alive;
    };
    static MessageArg ToArg() { return {}; }
    template <class T> static MessageArg ToArg(const T& v) {
        if constexpr (std::is_same_v<T, bool>)
            return v ? 1 : 0;
        else if constexpr (std::is_integral_v<T>)
            return static_cast<int>(v);
        else if constexpr (std::is_floating_point_v<T>)
            return static_cast<float>(v);
        else if constexpr (std::is_convertible_v<T, std::string>)
            return std::string(v);
        else
            return {};
    }

    std::vector<PersistentListener> _persistent;
    std::vector<std::shared_ptr<Entry>> _runtime;
    Token _nextToken = 0;
    Ref<Component> _source;
};

// ---- scene files
// -------------------------------------------------------------------------------------------
bool ReadPersistentListener(const Json& j, PersistentListener& out, FieldTable& t);
Json WritePersistentListener(const PersistentListener& listener, FieldTable& t);

template <class... Args> struct FieldCodec<InterfaceEvent<Args...>> {
    static bool Read(const Json& j, InterfaceEvent<Args...>& v, FieldTable& t) {
        if (!j.is_array()) {
            t.Error("expects a list of listeners, found " + JsonTypeName(j));
            return false;
        }
        std::vector<PersistentListener> listeners;
        bool ok = true;
        for (auto& item : j) {
            PersistentListener l;
            if (ReadPersistentListener(item, l, t))
                listeners.push_back(std::move(l));
            else
                ok = false;
        }
        v.MutablePersistentListeners() = std::move(listeners);
        return ok;
    }
    static Json Write(const InterfaceEvent<Args...>& v, FieldTable& t) {
        Json out = Json::array();
        for (auto& l : v.PersistentListeners())
            out.push_back(WritePersistentListener(l, t));
        return out;
    }
};

} // namespace engine
