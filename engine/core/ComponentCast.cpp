/*
 * Grows and fills the open-addressed hash table behind ComponentCast.
 */
#include "engine/core/ComponentCast.h"

namespace engine::component_cast {

void Answers::Add(const std::type_info* type, std::ptrdiff_t offset) {
    // With 16 slots the ninth entry doubles them to 32, since (8 + 1) * 2 > 16. The free slots
    // this leaves are what end a probe.
    if ((_used + 1) * 2 > _slots.size()) {
        std::vector<Entry> old = std::move(_slots);
        _slots.assign(old.empty() ? 16 : old.size() * 2, Entry{});
        _used = 0;
        for (const Entry& e : old)
            if (e.type)
                Add(e.type, e.offset);
    }
    std::size_t i = SlotOf(type);
    while (_slots[i].type && _slots[i].type != type)
        i = (i + 1) & (_slots.size() - 1);
    if (!_slots[i].type)
        ++_used;
    _slots[i] = Entry{type, offset};
}

} // namespace engine::component_cast
