// engine::ComponentCast — "is this component a T?" without a dynamic_cast per question.
//
// GetComponent and its kin ask it for every component they pass, thousands of times a frame. The answer
// depends only on the component's own (most derived) type, so it is worked out once per pair of types
// with dynamic_cast and kept: the type's address and where the T part sits within it (or that there is
// none). Later questions compare addresses only. A type that has more than one description (one per
// shared library) simply gets one entry per description. Main thread only, as the world is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;

namespace component_cast {

// Where the T part of an object of `type` starts, from the start of its Component part.
struct Entry {
    const std::type_info* type;
    std::ptrdiff_t offset; // NotOne when that type is no T
};
inline constexpr std::ptrdiff_t NotOne = PTRDIFF_MIN;

template <class T> struct Known { static inline std::vector<Entry> entries; };

} // namespace component_cast

// `c` as a T (a base class or an interface of its type too), or nullptr; `c` must not be null.
template <class T, class C> T* ComponentCast(C* c) {
    const std::type_info& type = typeid(*c);
    char* base = reinterpret_cast<char*>(c);
    auto& entries = component_cast::Known<T>::entries;
    for (const component_cast::Entry& e : entries)
        if (e.type == &type)
            return e.offset == component_cast::NotOne ? nullptr : reinterpret_cast<T*>(base + e.offset);
    T* cast = dynamic_cast<T*>(c);
    entries.push_back({&type, cast ? reinterpret_cast<char*>(cast) - base : component_cast::NotOne});
    return cast;
}

} // namespace engine
