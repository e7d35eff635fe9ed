// engine::ComponentIndex — the world's live components filed by type, so finding one needs no walk.
//
// Each component is filed under its dynamic type when the world registers it and taken out when it is
// destroyed. A lookup names a type (a base type too): it visits the files of every dynamic type that
// converts to it, found once per pair of types. Besides all its components, a file keeps the candidates
// of lookups among active objects: those that were enabled while their object was active. That list
// may still hold a few that were switched off since (the world's lookup checks each one); it never
// misses one that is on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class World;

class ComponentIndex {
public:
    // ---- queries (one per looked-up type, process-wide) ----------------------------------------------
    using Matcher = bool (*)(const Component*);
    template <class T> static std::size_t QueryOf() {
        static const std::size_t id =
            NewQuery([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
        return id;
    }

    // ---- filing (the world calls these) ---------------------------------------------------------------
    void Add(Component* component);          // registered
    void Remove(Component* component);       // destroyed
    void MarkActive(Component* component);   // enabled on an active object: a candidate
    void UnmarkActive(Component* component); // disabled, or its object went inactive
    void Clear();

    // ---- lookups in the world's order (its scenes, then sibling positions, then component order) -----
    // With includeInactive false: enabled components of active objects only. Never objects being destroyed.
    Component* First(std::size_t query, bool includeInactive, const World& world);
    std::vector<Component*> All(std::size_t query, bool includeInactive, const World& world);

private:
    struct Bucket {
        const Component* sample() const { return all.empty() ? nullptr : all.front(); }
        std::vector<Component*> all;
        std::vector<Component*> active;
        std::size_t resolved = 0; // queries below this number were matched against the type
    };
    static std::size_t NewQuery(Matcher matcher);
    static std::vector<Matcher>& Matchers();
    void Resolve(std::uint32_t bucket);
    static void Unfile(std::vector<Component*>& list, Component* c, std::uint32_t Component::*slot);
    const std::vector<std::uint32_t>& BucketsOf(std::size_t query);
    template <class F> void Visit(std::size_t query, bool includeInactive, F&& visit);

    std::vector<Bucket> _buckets;
    std::unordered_map<std::type_index, std::uint32_t> _byType;
    // The same by the address of the type's description: no name is hashed or compared. A type may have
    // more than one description (one per shared library); each finds its file through _byType once.
    std::unordered_map<const std::type_info*, std::uint32_t> _byTypeInfo;
    std::vector<std::vector<std::uint32_t>> _queryBuckets; // by query: the buckets whose type matches
};

} // namespace engine
