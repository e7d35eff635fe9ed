// engine::Event<Args...> — a multicast list of callbacks, raised synchronously.
//
// Subscribing returns a token; unsubscribing with it removes exactly that callback. Raising calls the
// callbacks present when the raise began, in subscription order; a callback removed during the raise
// is skipped, one added during it waits for the next raise.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using EventToken = std::uint64_t;

template <class... Args> class Event {
public:
    using Callback = std::function<void(Args...)>;

    EventToken Subscribe(Callback callback) {
        EventToken token = ++_nextToken;
        _entries.push_back(std::make_shared<Entry>(Entry{token, std::move(callback), true}));
        return token;
    }
    void Unsubscribe(EventToken token) {
        for (auto& e : _entries)
            if (e->token == token)
                e->alive = false;
        Compact();
    }
    void RemoveAll() {
        for (auto& e : _entries)
            e->alive = false;
        _entries.clear();
    }
    bool Empty() const { return _entries.empty(); }
    std::size_t Count() const { return _entries.size(); }

    void Raise(Args... args) const {
        auto snapshot = _entries;
        for (auto& e : snapshot)
            if (e->alive && e->callback)
                e->callback(args...);
    }
    void operator()(Args... args) const { Raise(args...); }

private:
    struct Entry {
        EventToken token;
        Callback callback;
        bool alive;
    };
    void Compact() {
        _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](auto& e) { return !e->alive; }),
                       _entries.end());
    }
    std::vector<std::shared_ptr<Entry>> _entries;
    EventToken _nextToken = 0;
};

} // namespace engine
