// engine::LiveList — the enabled components of one kind, so a frame's drawing visits them instead of
// walking every object of the scene.
//
// A component joins in its OnEnable and leaves in its OnDisable (the world calls OnDisable before a
// component or its object is destroyed, so nothing destroyed stays listed). The list is in the order
// of joining; drawers sort what they take from it.
#pragma once

#include <algorithm>
#include <vector>

namespace engine {

template <class T> class LiveList {
public:
    void Add(T* item) { _items.push_back(item); }
    // Searched from the back: a scene unloads in reverse, so the one leaving is usually the last.
    void Remove(const T* item) {
        auto it = std::find(_items.rbegin(), _items.rend(), item);
        if (it != _items.rend())
            _items.erase(std::next(it).base());
    }
    const std::vector<T*>& Items() const { return _items; }

private:
    std::vector<T*> _items;
};

} // namespace engine
