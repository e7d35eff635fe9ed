// engine::ComponentCast — "is this component a T?" without a dynamic_cast per question.
//
// GetComponent and its kin ask it for every component they pass, thousands of times a frame. The answer
// depends only on the component's own (most derived) type, so it is worked out once per pair of types
// with dynamic_cast and kept: the type's address and where the T part sits within it (or that there is
// none), for each kind of pointer asked about. Later questions compare addresses only. A type that has more
// than one description (one per shared library) simply gets one entry per description. Main thread only, as
// the world is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;

namespace component_cast {

// Where the T part of an object of `type` starts, from the start of its C part.
struct Entry {
    const std::type_info* type = nullptr; // null: a free slot
    std::ptrdiff_t offset = 0;            // NotOne when that type is no T
};
inline constexpr std::ptrdiff_t NotOne = PTRDIFF_MIN;

// The answers for one pair of types, hashed by the asked type's address (open addressing, at most half
// full, so a question costs one or two compares however many types have been asked about).
class Answers {
public:
    const Entry* Find(const std::type_info* type) const {
        if (_slots.empty())
            return nullptr;
        for (std::size_t i = SlotOf(type);; i = (i + 1) & (_slots.size() - 1)) {
            const Entry& e = _slots[i];
            if (e.type == type)
                return &e;
            if (!e.type)
                return nullptr;
        }
    }
    void Add(const std::type_info* type, std::ptrdiff_t offset); // ComponentCast.cpp

private:
    std::size_t SlotOf(const std::type_info* type) const {
        auto bits = reinterpret_cast<std::uintptr_t>(type);
        return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 32) & (_slots.size() - 1);
    }
    std::vector<Entry> _slots;
    std::size_t _used = 0;
};

template <class T, class C> struct Known { static inline Answers answers; };

template <class T, class C> T* At(C* c, std::ptrdiff_t offset) {
    using Byte = std::conditional_t<std::is_const_v<C>, const char, char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(c) + offset);
}

} // namespace component_cast

// `c` (a Component, or a pointer to one of its kinds) as a T, a base class or an interface of its type
// too; nullptr when it is none. `c` must not be null.
template <class T, class C> T* ComponentCast(C* c) {
    const std::type_info& type = typeid(*c);
    auto& answers = component_cast::Known<T, C>::answers;
    if (const component_cast::Entry* e = answers.Find(&type))
        return e->offset == component_cast::NotOne ? nullptr : component_cast::At<T>(c, e->offset);
    T* cast = dynamic_cast<T*>(c);
    answers.Add(&type, cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(c)
                            : component_cast::NotOne);
    return cast;
}

} // namespace engine
