// engine::physics3d::PairTable — where each touching pair sits in the world's list of pairs, by the
// pair's key (the two colliders' slot numbers). Open addressing with linear probing over slots kept from
// step to step, so a step of a thousand resting contacts allocates nothing; erasing closes the gap it
// leaves, so every key stays reachable.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::physics3d {

class PairTable {
public:
    // Forgets every key and keeps room for `expected` of them.
    void Reset(std::size_t expected) {
        std::size_t want = 16;
        while (want < expected * 2)
            want <<= 1;
        if (_slots.size() < want || _slots.size() > want * 8)
            _slots.assign(want, Slot{});
        else
            std::fill(_slots.begin(), _slots.end(), Slot{});
        _count = 0;
    }
    // The index kept under `key`, or `index`, newly kept there.
    std::size_t FindOrAdd(std::uint64_t key, std::size_t index) {
        if ((_count + 1) * 2 > _slots.size())
            Grow();
        Slot& slot = _slots[Probe(key)];
        if (slot.key != key) {
            slot = {key, index};
            ++_count;
        }
        return slot.index;
    }
    const std::size_t* Find(std::uint64_t key) const {
        if (_slots.empty())
            return nullptr;
        const Slot& slot = _slots[Probe(key)];
        return slot.key == key ? &slot.index : nullptr;
    }
    void Set(std::uint64_t key, std::size_t index) {
        std::size_t at = FindOrAdd(key, index);
        if (at != index)
            _slots[Probe(key)].index = index;
    }
    void Erase(std::uint64_t key) {
        if (_slots.empty())
            return;
        std::size_t hole = Probe(key);
        if (_slots[hole].key != key)
            return;
        // Close the gap: a later key of the run moves up unless its home lies after the hole.
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t next = (hole + 1) & mask; _slots[next].key != Empty; next = (next + 1) & mask) {
            const std::size_t home = Home(_slots[next].key);
            const bool stays = hole <= next ? hole < home && home <= next : hole < home || home <= next;
            if (!stays) {
                _slots[hole] = _slots[next];
                hole = next;
            }
        }
        _slots[hole] = Slot{};
        --_count;
    }
    void Clear() {
        _slots.clear();
        _count = 0;
    }
    void Swap(PairTable& other) {
        _slots.swap(other._slots);
        std::swap(_count, other._count);
    }

private:
    static constexpr std::uint64_t Empty = ~std::uint64_t{0}; // no collider has the last slot number
    struct Slot {
        std::uint64_t key = Empty;
        std::size_t index = 0;
    };
    std::size_t Home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (_slots.size() - 1);
    }
    // The slot holding `key`, or the empty one where it would go.
    std::size_t Probe(std::uint64_t key) const {
        const std::size_t mask = _slots.size() - 1;
        std::size_t i = Home(key);
        while (_slots[i].key != key && _slots[i].key != Empty)
            i = (i + 1) & mask;
        return i;
    }
    void Grow() {
        std::vector<Slot> old;
        old.swap(_slots);
        _slots.assign(std::max<std::size_t>(16, old.size() * 2), Slot{});
        _count = 0;
        for (const Slot& slot : old)
            if (slot.key != Empty)
                FindOrAdd(slot.key, slot.index);
    }

    std::vector<Slot> _slots;
    std::size_t _count = 0;
};

} // namespace engine::physics3d
