// engine::Event<Args...> — a multicast list of callbacks, raised synchronously.
//
// Subscribing returns a token; unsubscribing with it removes exactly that callback. Raising calls the
// callbacks present when the raise began, in subscription order; a callback removed during the raise
// is skipped, one added during it waits for the next raise. Raising copies nothing: removals during a
// raise only mark their entries, which go when the outermost raise ends.
//
// A subscription may be scoped to a component: it ends by itself when that component is disabled or
// destroyed, whichever comes first (a component that wants the calls back subscribes again in OnEnable).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Component;
using EventToken = std::uint64_t;

// Runs `undo` when `owner` is next disabled or destroyed (nothing for a null owner).
void ScopeToOwner(Component* owner, std::function<void()> undo);

template <class... Args> class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() : _list(std::make_shared<List>()) {}
    // A copy has the same callbacks and tokens, from then on independent of the original.
    Event(const Event& other) : _list(std::make_shared<List>()) { CopyFrom(other); }
    Event& operator=(const Event& other) {
        if (this != &other) {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }

    EventToken Subscribe(Callback callback) {
        EventToken token = ++_list->nextToken;
        _list->entries.push_back(std::make_unique<Entry>(Entry{token, std::move(callback), true}));
        ++_list->live;
        return token;
    }
    // Subscribes until `owner` is disabled or destroyed. The event may go first: nothing is left behind.
    EventToken Subscribe(Component* owner, Callback callback) {
        EventToken token = Subscribe(std::move(callback));
        std::weak_ptr<List> list = _list;
        ScopeToOwner(owner, [list, token] {
            if (auto l = list.lock())
                l->Remove(token);
        });
        return token;
    }
    void Unsubscribe(EventToken token) { _list->Remove(token); }
    void RemoveAll() { _list->RemoveAll(); }
    bool Empty() const { return _list->live == 0; }
    std::size_t Count() const { return _list->live; }

    void Raise(Args... args) const {
        // Held for the raise: a callback may destroy the event's owner, and with it this event.
        std::shared_ptr<List> list = _list;
        const std::size_t count = list->entries.size();
        RaiseScope scope{*list};
        for (std::size_t i = 0; i < count; ++i) {
            // By index and pointer: a subscription during the raise may move the vector, not the entry.
            Entry* e = list->entries[i].get();
            if (e->alive && e->callback)
                e->callback(args...);
        }
    }
    void operator()(Args... args) const { Raise(args...); }

private:
    struct Entry {
        EventToken token;
        Callback callback;
        bool alive;
    };
    struct List {
        std::vector<std::unique_ptr<Entry>> entries;
        std::size_t live = 0;
        int raising = 0;
        bool dirty = false; // entries were marked during a raise
        EventToken nextToken = 0;

        void Remove(EventToken token) {
            for (auto& e : entries)
                if (e->token == token && e->alive) {
                    e->alive = false;
                    --live;
                    dirty = true;
                }
            Compact();
        }
        void RemoveAll() {
            for (auto& e : entries)
                e->alive = false;
            live = 0;
            dirty = true;
            Compact();
        }
        void Compact() {
            if (raising > 0 || !dirty)
                return;
            std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return !e->alive; });
            dirty = false;
        }
    };
    struct RaiseScope {
        List& list;
        explicit RaiseScope(List& l) : list(l) { ++list.raising; }
        ~RaiseScope() {
            --list.raising;
            list.Compact();
        }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
    };
    void CopyFrom(const Event& other) {
        for (auto& e : other._list->entries)
            if (e->alive) {
                _list->entries.push_back(std::make_unique<Entry>(*e));
                ++_list->live;
            }
        _list->nextToken = std::max(_list->nextToken, other._list->nextToken);
    }

    std::shared_ptr<List> _list;
};

} // namespace engine
