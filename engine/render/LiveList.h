// engine::LiveList — the enabled components of one kind, so a frame's drawing visits them instead of
// walking every object of the scene.
//
// A component joins in its OnEnable and leaves in its OnDisable (the world calls OnDisable before a
// component or its object is destroyed, so nothing destroyed stays listed). The list is in the order
// of joining; drawers sort what they take from it.
//
// Leaving costs O(1): the place is looked up and left empty, and the list closes its gaps, keeping the
// order, the next time it is read. Unloading a scene of thousands of views is then linear, not quadratic.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

template <class T> class LiveList {
public:
    void Add(T* item) {
        if (_where.emplace(item, _items.size()).second)
            _items.push_back(item);
    }
    void Remove(const T* item) {
        auto it = _where.find(item);
        if (it == _where.end())
            return;
        _items[it->second] = nullptr;
        _where.erase(it);
        ++_gaps;
        while (!_items.empty() && !_items.back()) { // the one leaving is often the last
            _items.pop_back();
            --_gaps;
        }
    }
    const std::vector<T*>& Items() const {
        if (_gaps)
            Close();
        return _items;
    }

private:
    void Close() const {
        std::size_t kept = 0;
        for (T* item : _items)
            if (item) {
                _where[item] = kept;
                _items[kept++] = item;
            }
        _items.resize(kept);
        _gaps = 0;
    }

    mutable std::vector<T*> _items;
    mutable std::unordered_map<const T*, std::size_t> _where;
    mutable std::size_t _gaps = 0;
};

} // namespace engine
