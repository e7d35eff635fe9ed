/*
 * Files components by dynamic type and answers a lookup by visiting just the files whose type
 * matches. Add gives a component its bucket and position, MarkActive and UnmarkActive move it in
 * and out of the bucket's second list, and Remove undoes both. A lookup goes through BucketsOf,
 * which matches buckets to queries lazily, then Visit, which filters, and First or All, which
 * apply the world's order. Components store their own positions in the lists, so a change to a
 * list must update them too.
 */
#include "engine/core/ComponentIndex.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {
namespace {

constexpr std::uint32_t None = UINT32_MAX;

// Whether the lookups of active objects may return `c`: what a walk down the active hierarchy finds.
bool VisibleActive(const Component* c) {
    if (!c->IsEnabled())
        return false;
    for (const SceneObject* o = c->Owner(); o; o = o->Parent())
        if (!o->ActiveInHierarchy())
            return false;
    return true;
}

bool Visible(const Component* c, bool includeInactive) {
    const SceneObject* o = c->Owner();
    if (!o || o->IsDestroyPending())
        return false;
    return includeInactive || VisibleActive(c);
}

struct OrderKey {
    std::uint32_t object;
    std::uint32_t component;
    friend bool operator<(const OrderKey& a, const OrderKey& b) {
        return a.object != b.object ? a.object < b.object : a.component < b.component;
    }
};

// Finds the position by a linear scan, so First and All build keys only when two or more hits need
// ordering.
OrderKey KeyOf(const Component* c, const World& world) {
    const SceneObject* o = c->Owner();
    const auto& list = o->Components();
    std::uint32_t position = 0;
    while (position < list.size() && list[position].get() != c)
        ++position;
    return {world.SceneOrdinal(o), position};
}

} // namespace

// A function-local static is built on first use, so a query created during static initialisation
// still finds it ready.
std::vector<ComponentIndex::Matcher>& ComponentIndex::Matchers() {
    static std::vector<Matcher> matchers;
    return matchers;
}

std::size_t ComponentIndex::NewQuery(Matcher matcher) {
    Matchers().push_back(matcher);
    return Matchers().size() - 1;
}

// Matching needs a live component, as the matchers use dynamic_cast. With resolved at 2 and five
// queries, queries 2, 3 and 4 are tested; starting there keeps a bucket from being listed twice
// for one query.
void ComponentIndex::Resolve(std::uint32_t bucket) {
    Bucket& b = _buckets[bucket];
    const Component* sample = b.sample();
    if (!sample)
        return; // an empty file is matched when its next component arrives
    for (std::size_t q = b.resolved; q < _queryBuckets.size(); ++q)
        if (Matchers()[q](sample))
            _queryBuckets[q].push_back(bucket);
    b.resolved = _queryBuckets.size();
}

// A query beyond the table's end grows it to cover all matchers at once, then the filled buckets
// catch up on the added ones.
const std::vector<std::uint32_t>& ComponentIndex::BucketsOf(std::size_t query) {
    if (query >= _queryBuckets.size()) {
        _queryBuckets.resize(Matchers().size());
        for (std::uint32_t b = 0; b < _buckets.size(); ++b)
            Resolve(b);
    }
    return _queryBuckets[query];
}

void ComponentIndex::Add(Component* c) {
    if (c->_indexBucket != None)
        return;
    const std::type_info& type = typeid(*c);
    auto known = _byTypeInfo.find(&type);
    if (known == _byTypeInfo.end()) {
        // A second description of a known type finds the existing bucket here instead of opening
        // another.
        auto [it, added] =
            _byType.try_emplace(std::type_index(type), static_cast<std::uint32_t>(_buckets.size()));
        if (added)
            _buckets.emplace_back();
        known = _byTypeInfo.emplace(&type, it->second).first;
    }
    const std::uint32_t bucket = known->second;
    Bucket& b = _buckets[bucket];
    c->_indexBucket = bucket;
    c->_indexAll = static_cast<std::uint32_t>(b.all.size());
    b.all.push_back(c);
    // The bucket was empty until now, so it may have missed queries made meanwhile; one that
    // already held components was caught up by BucketsOf.
    if (b.all.size() == 1)
        Resolve(bucket);
}

void ComponentIndex::MarkActive(Component* c) {
    if (c->_indexBucket == None || c->_indexActive != None)
        return;
    auto& list = _buckets[c->_indexBucket].active;
    c->_indexActive = static_cast<std::uint32_t>(list.size());
    list.push_back(c);
}

void ComponentIndex::Unfile(std::vector<Component*>& list, Component* c, std::uint32_t Component::*slot) {
    // The last one takes the place of the leaving one: no order is kept within a file.
    Component* last = list.back();
    // Removing A from [A, B, C] gives [C, B] with C's slot set to 0. When c is itself the last,
    // these writes change nothing, and None must be written after them to stick.
    list[c->*slot] = last;
    last->*slot = c->*slot;
    list.pop_back();
    c->*slot = None;
}

void ComponentIndex::UnmarkActive(Component* c) {
    if (c->_indexBucket == None || c->_indexActive == None)
        return;
    Unfile(_buckets[c->_indexBucket].active, c, &Component::_indexActive);
}

void ComponentIndex::Remove(Component* c) {
    if (c->_indexBucket == None)
        return;
    // Must come first: UnmarkActive finds its list through _indexBucket, which is reset below.
    UnmarkActive(c);
    Unfile(_buckets[c->_indexBucket].all, c, &Component::_indexAll);
    c->_indexBucket = None;
}

void ComponentIndex::Clear() {
    // The world frees what is left after this; the components are not touched.
    for (Bucket& b : _buckets) {
        // The buckets and their query matches stay, since they depend on types and not on the
        // components that leave.
        b.all.clear();
        b.active.clear();
    }
}

template <class F> void ComponentIndex::Visit(std::size_t query, bool includeInactive, F&& visit) {
    for (std::uint32_t b : BucketsOf(query))
        for (Component* c : includeInactive ? _buckets[b].all : _buckets[b].active)
            if (Visible(c, includeInactive))
                visit(c);
}

Component* ComponentIndex::First(std::size_t query, bool includeInactive, const World& world) {
    Component* best = nullptr;
    OrderKey bestKey{};
    bool keyed = false;
    Visit(query, includeInactive, [&](Component* c) {
        if (!best) {
            best = c; // the only one needs no ordering
            return;
        }
        if (!keyed) {
            bestKey = KeyOf(best, world);
            keyed = true;
        }
        OrderKey key = KeyOf(c, world);
        if (key < bestKey) {
            best = c;
            bestKey = key;
        }
    });
    return best;
}

std::vector<Component*> ComponentIndex::All(std::size_t query, bool includeInactive, const World& world) {
    std::vector<std::pair<OrderKey, Component*>> found;
    Visit(query, includeInactive, [&](Component* c) { found.push_back({OrderKey{}, c}); });
    std::vector<Component*> out;
    out.reserve(found.size());
    if (found.size() > 1) {
        // Keys compare the object first, so {2, 0} sorts before {2, 1}, and both before {3, 0}.
        for (auto& [key, c] : found)
            key = KeyOf(c, world);
        std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    }
    for (auto& entry : found)
        out.push_back(entry.second);
    return out;
}

} // namespace engine
